/*
 * Makes, stores and uses the league's Ed25519 signing keys through libsodium. A key file holds a
 * heading and the seed in hex; reading it derives the whole pair again, which Sign then uses,
 * while Verify needs the public key alone. Text that carried the seed to or from the file is wiped
 * after use.
 */
#include "league/keys.h"

#include <sodium.h>

#include "formats/text.h"
#include "platform/run_error.h"

namespace league {

namespace {

constexpr char kHeading[] = "RIDGE-C LEAGUE SECRET KEY";

void StartSodium() {
  // A repeated sodium_init returns 1, so each function may call this first; only a negative result
  // is a failure.
  if (sodium_init() < 0)
    throw platform::RunError(platform::kProgramOwn, "the signing library cannot start");
}

}  // namespace

KeyPair NewKeyPair() {
  StartSodium();
  KeyPair keys;
  crypto_sign_keypair(keys.public_key.data(), keys.secret.data());
  return keys;
}

// The returned text contains the secret, so wiping it falls to the caller, as WriteSecretKey does.
std::string SecretKeyText(const KeyPair& keys) {
  std::string seed(crypto_sign_SEEDBYTES, '\0');
  crypto_sign_ed25519_sk_to_seed(reinterpret_cast<unsigned char*>(seed.data()),
                                 keys.secret.data());
  std::string text = std::string(kHeading) + "\r\n" +
                     HexText(seed) + "\r\n";
  sodium_memzero(seed.data(), seed.size());
  return text;
}

KeyPair ParseSecretKey(std::string_view text, const std::string& name) {
  StartSodium();
  const std::vector<std::string> lines = formats::SplitLines(text, 3);
  if (lines.size() < 2 || lines[0] != kHeading)
    throw LeagueError(name + ": not a secret key file");
  // A seed is 32 bytes, as a public key is, so ParseKey reads its 64 hex digits too.
  const std::optional<PublicKey> seed = ParseKey(formats::Trim(lines[1]));
  if (!seed) throw LeagueError(name + ": its key is not 64 hex digits");
  KeyPair keys;
  // The public half comes from the seed, so the file cannot hold two halves that disagree.
  crypto_sign_seed_keypair(keys.public_key.data(), keys.secret.data(), seed->data());
  return keys;
}

void WriteSecretKey(platform::Env& env, const KeyPair& keys, const std::string& name) {
  std::string text = SecretKeyText(keys);
  env.CreatePrivateFile(name, text);
  sodium_memzero(text.data(), text.size());
}

KeyPair ReadSecretKey(platform::Env& env, const std::string& name) {
  if (!env.Exists(name))
    throw LeagueError(name + ": no secret key here: make one with \"rc_league keygen\"");
  auto file = env.Open(name, platform::OpenMode::kRead, platform::Sharing::kNoLocks);
  // The heading's 25 characters, 64 digits and two line ends make 93 bytes, well within 256.
  std::string text = file->ReadAt(0, 256);
  file->Close();
  KeyPair keys = ParseSecretKey(text, name);
  sodium_memzero(text.data(), text.size());
  return keys;
}

std::string Sign(const KeyPair& keys, std::string_view bytes) {
  StartSodium();
  std::string signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       keys.secret.data());
  return signature;
}

bool Verify(const PublicKey& key, std::string_view bytes, std::string_view signature) {
  StartSodium();
  // The length is tested first because the library call takes no signature length and reads 64
  // bytes regardless. A wrong length gives false, not an exception.
  return signature.size() == crypto_sign_BYTES &&
         crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), key.data()) == 0;
}

std::string DigestText(std::string_view bytes) {
  StartSodium();
  PublicKey digest;
  // An unkeyed BLAKE2b hash, as long as a public key so that KeyText can write it. Having no key,
  // it identifies the bytes but does not show who made them.
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  return KeyText(digest);
}

}  // namespace league
