#include "AlarmTable.h"
