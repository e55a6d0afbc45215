#include "tests/support/process_state.hpp"

#include "common/instance_registry.hpp"

namespace test_support {

void startProcessAfresh() {
    single_instance::resetAllForTests();
}

}  // namespace test_support
