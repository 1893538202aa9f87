// The session's late-fee rounding pair and the late-fee rules' rounding choices live in one namespace:
// a file that reads the session first must still see both. The other order is test_late_fee.cpp's.

#include "core/session/session.h"
#include "charging/rules/late_fee.h"

#include <type_traits>

namespace {

using namespace tapbill;

static_assert(std::is_same_v<decltype(LateFeeRounding), RoundingPair>);
static_assert(std::is_enum_v<LateFeeRoundingRule>);
static_assert(LateFeePolicy{}.rounding == LateFeeRoundingRule::LoginPair);

} // namespace
