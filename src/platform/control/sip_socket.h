#pragma once
// The panel host's per-user control socket: one request line, one reply line.
//
// The socket lives in $XDG_RUNTIME_DIR (or, when that is unset, in a private folder
// /tmp/tavorn-<uid> of mode 0700) with mode 0600, and each side checks that the peer runs
// under its own user id, so no other user can drive the keyboard or pose as its host.
// Requests: "show", "hide", "toggle", "options", "quit", "select {CLASS-ID}", "locate ID"
// (the screen point at the centre of a key); replies "ok", "ok DETAILS" or "error TEXT".
#include <string>

namespace platform {

// The socket's path; "" when no private folder can be had.
std::string SipHostSocketPath();

enum class SipRequestResult { kDone, kRefused, kNoHost };

// Sends `request` to the running host and waits (at most two seconds) for its reply.
// kRefused: the host answered with an error (in *reply) or is not our user's.
SipRequestResult SendSipHostRequest(const std::string& request, std::string* reply);

// Starts siphost (beside this library, else on PATH) detached from this process.
bool StartSipHost();

// Host side. Binds and listens; -1 with *error set when another host answers on the
// socket or the socket cannot be made. A stale socket file is replaced.
int OpenSipHostSocket(std::string* error);
// Accepts one connection and reads its request line. False (and nothing to reply to) for a
// peer of another user, a peer that sends nothing in time, or an over-long line.
bool AcceptSipHostRequest(int listenFd, int* clientFd, std::string* request);
void ReplySipHostRequest(int clientFd, const std::string& reply);
// Closes the listening socket and removes its file.
void CloseSipHostSocket(int listenFd);

}  // namespace platform
