// The board's key pair, for signing its packets with Ed25519. The secret
// key file, RIDGE-C.KEY, is made once by `rc_league keygen`, for its owner
// alone; the public key goes into every board's league file.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "league/league_file.h"
#include "platform/env.h"

namespace league {

inline constexpr char kSecretKeyFile[] = "RIDGE-C.KEY";
inline constexpr size_t kSignatureSize = 64;

struct KeyPair {
  std::array<uint8_t, 64> secret{};  // the seed and the public key, as libsodium keeps them
  PublicKey public_key{};
};

// A new key pair from the system's randomness.
KeyPair NewKeyPair();

// The secret key file's text, and the pair read back from it (LeagueError
// for a damaged file).
std::string SecretKeyText(const KeyPair& keys);
KeyPair ParseSecretKey(std::string_view text, const std::string& name);

// Makes the secret key file, owner-only; RunError 58 when one is there.
void WriteSecretKey(platform::Env& env, const KeyPair& keys,
                    const std::string& name = kSecretKeyFile);
// The board's key pair; LeagueError when the file is missing or damaged.
KeyPair ReadSecretKey(platform::Env& env, const std::string& name = kSecretKeyFile);

// The signature of `bytes`, and whether `signature` is `key`'s of them.
std::string Sign(const KeyPair& keys, std::string_view bytes);
bool Verify(const PublicKey& key, std::string_view bytes, std::string_view signature);

// A short digest of `bytes` (BLAKE2b, 32 bytes) as 64 hex digits.
std::string DigestText(std::string_view bytes);

}  // namespace league
