#include "records/names_in_play.h"

#include <algorithm>

#include "formats/text.h"
#include "platform/run_error.h"
#include "platform/share_retry.h"
#include "records/players.h"

namespace records {

using formats::Padded;

namespace {

constexpr int64_t kLine = 32;  // a name of 30 characters and CR LF
constexpr char kTitle[] = "Ridgecard names in play";

std::string Line(const std::string& text) { return Padded(text, kNameSize) + "\r\n"; }

// Slot n (from 1) is line n; line 0, the title, is the table's own lock.
int64_t SlotAt(int64_t n) { return n * kLine; }

// Opens the table and locks its title line. A session that holds it takes
// no time over it (the nightly maintenance of a single-node board holds it
// for its few seconds of work), so on every board it is waited for as a
// data file held by another node is.
std::shared_ptr<platform::File> OpenTable(door::Session& s) {
  const std::string name = NamesFile(s);
  std::shared_ptr<platform::File> table =
      s.env.Open(name, platform::OpenMode::kUpdate, platform::Sharing::kNoLocks);
  platform::ShareRetryPolicy policy = s.RetryPolicy();
  policy.multi_node = true;
  platform::WithShareRetries(policy, [&] {
    if (!table->TryLockRange(0, kLine))
      throw platform::RunError::SharingConflict(name + ": in use by another node");
  });
  return table;
}

// The table with its title line locked; null on a single-node board whose
// directory cannot hold locks.
std::shared_ptr<platform::File> OpenTableIfLocks(door::Session& s) {
  try {
    return OpenTable(s);
  } catch (const platform::RunError& e) {
    // One node alone on a file system without locks has played so
    // unguarded all along; a multi-node board's files need the locks.
    if (s.settings.MultiNode || e.code() == platform::kPermissionDenied) throw;
    return nullptr;
  }
}

// The name in slot n of the table's bytes, as it was written there.
std::string SlotName(const std::string& bytes, int64_t n) {
  return formats::Trim(bytes.substr(static_cast<size_t>(SlotAt(n)), kNameSize));
}

}  // namespace

bool HoldName(door::Session& s, Records& r) {
  door::Proc proc(s, "HoldName");
  std::shared_ptr<platform::File> table = OpenTableIfLocks(s);
  if (!table) return true;
  const std::string key = NameKey(s.caller.UserName);
  const std::string bytes = table->ReadAll();
  if (bytes.size() < static_cast<size_t>(kLine)) table->WriteAt(0, Line(kTitle));
  const int64_t slots = static_cast<int64_t>(bytes.size()) / kLine - 1;

  // Every slot of the name: one that is held is the name in play elsewhere.
  int64_t mine = 0;
  for (int64_t n = 1; n <= slots; ++n) {
    if (SlotName(bytes, n) != key) continue;
    if (!table->TryLockRange(SlotAt(n), kLine)) return false;  // closing lets go of the rest
    if (mine == 0) {
      mine = n;
    } else {
      table->UnlockRange(SlotAt(n), kLine);
    }
  }
  // Otherwise the first free slot, or a new one at the end.
  if (mine == 0) {
    for (int64_t n = 1; mine == 0; ++n)
      if (table->TryLockRange(SlotAt(n), kLine)) mine = n;
    table->WriteAt(SlotAt(mine), Line(key));
  }
  table->UnlockRange(0, kLine);
  r.name_in_play = std::move(table);
  return true;
}

NamesTable::NamesTable(door::Session& s) {
  door::Proc proc(s, "NamesTable");
  table_ = OpenTableIfLocks(s);
  if (!table_) return;
  const std::string bytes = table_->ReadAll();
  const int64_t slots = static_cast<int64_t>(bytes.size()) / kLine - 1;
  // A slot held by an open other than this one is a call's: its name is in
  // play. A free one is only looked at.
  for (int64_t n = 1; n <= slots; ++n) {
    const std::string name = SlotName(bytes, n);
    if (name.empty()) continue;
    if (table_->TryLockRange(SlotAt(n), kLine)) {
      table_->UnlockRange(SlotAt(n), kLine);
    } else if (std::find(in_play_.begin(), in_play_.end(), name) == in_play_.end()) {
      in_play_.push_back(name);
    }
  }
}

bool NamesTable::InPlay(const std::string& name) const {
  return std::find(in_play_.begin(), in_play_.end(), NameKey(name)) != in_play_.end();
}

std::vector<std::string> NamesInPlay(door::Session& s) {
  if (!s.env.Exists(NamesFile(s))) return {};  // no call has ever taken a name
  return NamesTable(s).in_play();
}

bool KeepSessionsOut(door::Session& s, Records& r) {
  door::Proc proc(s, "KeepSessionsOut");
  std::shared_ptr<platform::File> table = OpenTableIfLocks(s);
  if (!table) return true;
  // A session holds its slot from the moment it takes it, under the title
  // line, to its end: with the title held, a slot nobody holds stays free.
  const int64_t slots = table->Length() / kLine - 1;
  for (int64_t n = 1; n <= slots; ++n) {
    if (!table->TryLockRange(SlotAt(n), kLine)) return false;  // closing lets go of the title
    table->UnlockRange(SlotAt(n), kLine);
  }
  r.name_in_play = std::move(table);
  return true;
}

}  // namespace records
