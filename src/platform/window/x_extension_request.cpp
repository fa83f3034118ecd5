#include "platform/window/x_extension_request.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

namespace platform {

unsigned SendExtensionRequest(xcb_connection_t* connection, uint8_t opcode, uint8_t minor,
                              uint8_t* request, size_t size, bool hasReply) {
  request[1] = minor;
  iovec parts[3];  // XCB uses the two before the request's own
  parts[2].iov_base = request;
  parts[2].iov_len = size;
  xcb_protocol_request_t info{};
  info.count = 1;
  info.ext = nullptr;  // the major opcode is known: no second extension query
  info.opcode = opcode;
  info.isvoid = hasReply ? 0 : 1;
  return xcb_send_request(connection, 0, parts + 2, &info);
}

}  // namespace platform
