#pragma once
// What every object the host serves on the session bus does alike: checking a call's
// arguments, answering the read-only properties, refusing unknown methods, and running a
// command once the reply is on its way.
#include <QString>
#include <QVariantMap>
#include <functional>

class QDBusConnection;
class QDBusMessage;

// True when the call's arguments are of `signature`; otherwise it has been answered with
// an error.
bool ArgumentsAre(const QDBusMessage& message, const QDBusConnection& connection,
                  const char* signature);
// Answers Properties.Get and GetAll for `interface` from `all` (Set: read-only); false for
// calls of other interfaces, which are left unanswered.
bool AnswerProperties(const QDBusMessage& message, const QDBusConnection& connection,
                      const QString& interface, const QVariantMap& all);
void AnswerUnknownMethod(const QDBusMessage& message, const QDBusConnection& connection);
// Runs `command` from the event loop, after the reply has gone.
void RunLater(const std::function<void()>& command);
