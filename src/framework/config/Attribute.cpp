#include "framework/config/Attribute.h"

// Defined here so the vtable lives in one object file.
Attribute::~Attribute() = default;
