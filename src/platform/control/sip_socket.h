#pragma once
// The panel host's per-user control socket: one request line, one reply line.
//
// The socket lives in $XDG_RUNTIME_DIR (or, when that is unset, in a private folder
// /tmp/tavorn-<uid> of mode 0700) with mode 0600, and each side checks that the peer runs
// under its own user id, so no other user can drive the keyboard or pose as its host.
// Requests: "show", "hide", "toggle", "options", "quit", "select {CLASS-ID}", "locate ID"
// (the screen point at the centre of a key); replies "ok", "ok DETAILS" or "error TEXT".
#include <string>

#include "platform/control/sip_client.h"

namespace platform {

// The socket's path; "" when no private folder can be had.
std::string SipHostSocketPath();

// Sends `request` to the running host and waits (at most `replyTimeoutMs`) for its reply.
// kRefused: the host answered with an error (in *reply) or is not our user's.
SipRequestResult SendSipHostRequest(const std::string& request, std::string* reply,
                                    int replyTimeoutMs = 2000);

// Starts siphost (beside this library, else on PATH) detached from this process.
bool StartSipHost();

// Host side. Takes the host lock (an flock on "tavorn-siphost.lock" beside the socket, held
// until CloseSipHostSocket, so that of hosts started at the same moment exactly one goes
// on), then binds and listens; -1 with *error set when another host holds the lock or
// answers on the socket, or the socket cannot be made. A stale socket file is replaced.
int OpenSipHostSocket(std::string* error);
// The *error of OpenSipHostSocket when another host holds the lock (it may still be
// starting, and not listen yet).
constexpr const char* kAnotherSipHostRuns = "another siphost is running";

// A request must arrive whole within this time after the connection was accepted.
constexpr int kSipRequestDeadlineMs = 500;
// Accepts one waiting connection of our own user, as a non-blocking socket; -1 when none
// is waiting (connections of other users are closed at once).
int AcceptSipHostConnection(int listenFd);
// Takes what has arrived on the connection without waiting, collecting it in *pending.
// kComplete with the line in *request once its line feed came; kFailed when the peer
// closed before that or the line grows past 256 bytes.
SipRequestRead ReadSipHostRequest(int clientFd, std::string* pending, std::string* request);
// Accepts one connection and waits (at most kSipRequestDeadlineMs) for its request line.
// False (and nothing to reply to) for a peer of another user, a peer that sends nothing in
// time, or an over-long line. Programs that serve one request at a time use it; the host
// reads requests without waiting.
bool AcceptSipHostRequest(int listenFd, int* clientFd, std::string* request);
void ReplySipHostRequest(int clientFd, const std::string& reply);
// Closes the listening socket and removes its file.
void CloseSipHostSocket(int listenFd);

}  // namespace platform
