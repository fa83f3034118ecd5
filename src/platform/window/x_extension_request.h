#pragma once
// Requests of X extensions written from their protocol layouts on an XCB connection, for the
// few requests whose XCB library would be one more library in every panel process.
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Sends the request `minor` of the extension with major opcode `opcode`; `request` holds its
// bytes with the 4-byte header (major and minor opcode, length) left for XCB to fill in but
// for the minor opcode. The request's sequence number, for xcb_wait_for_reply when it has a
// reply.
unsigned SendExtensionRequest(xcb_connection_t* connection, uint8_t opcode, uint8_t minor,
                              uint8_t* request, size_t size, bool hasReply);

}  // namespace platform
