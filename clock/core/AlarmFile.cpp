#include "AlarmFile.h"
