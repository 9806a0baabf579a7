#include "ButtonPlus.h"
