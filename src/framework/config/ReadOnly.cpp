#include "framework/config/ReadOnly.h"

ReadOnly::ReadOnly(bool readOnly) : readOnly(readOnly) {}
