#include "ListAlarms.h"
