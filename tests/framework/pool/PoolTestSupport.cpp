#include "PoolTestSupport.h"

#include "platform/core/Fields.h"
#include "support/TestTypes.h"

namespace pooltest {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace pooltest

CROWDBUS_REGISTER_COMPONENT(pooltest::PooledProbe)
CROWDBUS_REGISTER_COMPONENT(pooltest::OtherProbe)
CROWDBUS_TEST_TYPES(pooltest::PooledProbe, pooltest::OtherProbe)
