// The lines other programs send to a running Wirepenny over its instance channel.
#include "fuzzsupport.h"
#include "shell/instancechannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ShellMessage> m = parseShellMessage(line);
    // A message read is a message that can be sent again, and reads back the same.
    if (m && parseShellMessage(formatShellMessage(*m)) != m)
        fuzz::finding("a message does not survive being sent again");
    return 0;
}
