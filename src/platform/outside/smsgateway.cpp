/*
 * Keeps one program-wide gateway factory in a function-local static, built on first use; an empty
 * factory means no override.
 */
#include "platform/outside/smsgateway.h"

namespace tapbill {

namespace {
SmsGatewayFactory &overrideFactory()
{
    static SmsGatewayFactory factory;
    return factory;
}
} // namespace

void setSmsGatewayOverride(SmsGatewayFactory factory)
{
    overrideFactory() = std::move(factory);
}

const SmsGatewayFactory &smsGatewayOverride()
{
    return overrideFactory();
}

} // namespace tapbill
