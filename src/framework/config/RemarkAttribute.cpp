#include "framework/config/RemarkAttribute.h"

#include <utility>

RemarkAttribute::RemarkAttribute(std::string remark) : Remark(std::move(remark)) {}
