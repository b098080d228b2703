#pragma once

#include <QByteArray>

// How the workbench and the analysis service it started know each other on a machine-wide
// port. The workbench hands its own child a fresh secret in the child's environment (never on
// the command line, which every user can read) and, on every connection, proves and asks for
// knowledge of it before any request goes out:
//
//   workbench -> service   "hello,<client nonce>,over"
//   service   -> workbench "<HMAC(secret, "service," + client nonce)>,<service nonce>,\n"
//   workbench -> service   "<HMAC(secret, "client," + service nonce)>," then the request as before
//
// The HMACs are SHA-256 in lower-case hex, the nonces 32 hex digits. A program that does not
// know the secret (another user's service holding the port) neither gets a request nor can give
// an answer that is taken. A service started without a secret takes plain requests.
namespace ServiceHandshake {

// The environment variable that carries the secret to the service.
constexpr const char *SecretVariable = "TARVEX_ANALYSIS_SECRET";
// The service's exit code when its port is held by another program.
constexpr int PortInUseExitCode = 3;
// The longest greeting line taken.
constexpr int MaxGreetingBytes = 256;

// 32 random bytes from the system's source, as hex.
QByteArray newSecret();
// 16 random bytes from the system's source, as hex.
QByteArray newNonce();

QByteArray hello(const QByteArray &clientNonce);
// The client nonce of a hello request; empty when data is no hello.
QByteArray helloNonce(const QByteArray &data);
// The service's line, with its newline.
QByteArray greeting(const QByteArray &secret, const QByteArray &clientNonce, const QByteArray &serviceNonce);
// Whether line (up to and with its newline) proves the secret for clientNonce; the service's
// nonce goes to *serviceNonce.
bool checkGreeting(const QByteArray &secret, const QByteArray &clientNonce, const QByteArray &line,
                   QByteArray *serviceNonce);
// The workbench's proof, with its comma, put before the request.
QByteArray clientProof(const QByteArray &secret, const QByteArray &serviceNonce);
// Whether data starts with the workbench's proof for serviceNonce; *request gets what follows it.
bool checkClientProof(const QByteArray &secret, const QByteArray &serviceNonce, const QByteArray &data,
                      QByteArray *request);

} // namespace ServiceHandshake
