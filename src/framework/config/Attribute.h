#pragma once

#include <memory>
#include <vector>

// Base of the descriptive annotations a registration table attaches to a class, a field or an
// enumeration value. Annotations are plain data; AttributeHelp<T> finds them by their dynamic type.
class Attribute {
public:
    virtual ~Attribute();

protected:
    Attribute() = default;
    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = default;
};

using AttributeList = std::vector<std::unique_ptr<const Attribute>>;
