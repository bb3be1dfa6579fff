// The back end's reply envelope: any text gives an object or a refusal with
// code 0, never a crash; a success always came from a JSON object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cloud/BackendReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const BackendReply reply = BackendReply::parse(text);
    if (reply.succeeded() && !reply.isObject())
        abort();
    if (!reply.isObject() && reply.code() != 0)
        abort();
    (void)reply.msg().size();
    (void)reply.data().type();
    return 0;
}
