#pragma once

#include <QByteArray>

// The reply rules of the temperature stage's carriage-return protocol.
namespace StageReply {
// The text after the last "="; false when there is no "=" after the first byte.
bool textAfterEquals(const QByteArray &reply, QByteArray *text);
// The number after the last "=", white space ignored; false when there is none
// or it does not read as a finite number.
bool numberAfterEquals(const QByteArray &reply, double *value);
// The character before the final "\r" (a confirmation or a switch state); -1
// when the reply is too short to hold one or does not end with "\r".
int lastCharacter(const QByteArray &reply);
}
