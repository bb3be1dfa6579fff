#pragma once

// Texts and numbers the nesting client and the nesting server must agree on.
namespace nestingprotocol {

constexpr const char *kErrorMarker = "_err://vnr/";
constexpr const char *kSessionPrefix = "_ssn:///";
constexpr const char *kContinuePrefix = "_ssn:///xparam?";
constexpr const char *kEchoRequest = "_ssn:///echo?\"heartbeat\"";
constexpr const char *kHeartbeat = "heartbeat";
constexpr const char *kSetupRequestPrefix = "_ssn:///setup?{X: ";
constexpr const char *kSetupReplyMarker = "{Y: ";
constexpr const char *kScheme = "vnr://";

// Key agreement: g^x mod p with p = 2^64 - 59, the largest 64-bit prime.
constexpr const char *kGenerator = "5";
constexpr const char *kModulus = "18446744073709551557";

// The two words with which the server reports faults on its own side.
constexpr const char *kServiceFaultWords[2] = {"engine fault", "storage fault"};

constexpr int kDefaultPort = 9099;
constexpr const char *kDefaultHost = "127.0.0.1";

// Largest frame body either side accepts unless configured otherwise.
constexpr quint32 kDefaultMaxFrame = 64u * 1024u * 1024u;

} // namespace nestingprotocol
