#include "DateSerial.h"
