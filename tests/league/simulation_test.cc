// A month of a league of 20 boards whose mail is lost, resent, duplicated,
// reordered, delayed past the day's end and forged: the coordinator's
// standings come out as the boards' player files say, and every forgery is
// refused and logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/text.h"
#include "league/merge.h"
#include "league/process.h"
#include "platform/fake_env.h"
#include "tests/league/league_fixture.h"

namespace league {
namespace {

using records::Amount;
using records::PlayerRecord;
using records::PointsAmount;

constexpr char kMonth[] = "2026-12";
constexpr int kDays = 31;
constexpr int kMembers = 19;

struct Mail {
  std::string name;
  std::string bytes;
};

struct SimBoard {
  std::string id;
  LeagueFile league;
  platform::FakeEnv env;
  std::vector<PlayerRecord> players;
  std::string hands;
};

// The standings as the player files say, worked out by hand: the boards
// in the league's order, a day's title to the one best score above 0.
struct Expected {
  std::string board, name;
  Amount month = 0, bonus = 0;
};
std::vector<Expected> FromPlayerFiles(const std::vector<std::unique_ptr<SimBoard>>& boards,
                                      const std::string& league_hands) {
  std::vector<Expected> all;
  std::vector<const PlayerRecord*> records;
  for (const auto& b : boards) {
    if (b->hands != league_hands) continue;  // its own decks: not in the league
    for (const PlayerRecord& p : b->players) {
      all.push_back({b->id, p.PlayerName, p.MonthScore, 0});
      records.push_back(&p);
    }
  }
  for (int d = 1; d <= kDays; ++d) {
    Amount best = 0;
    int holders = 0;
    size_t holder = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i]->HandsPlayed[d] == 0) continue;
      if (records[i]->DayScore[d] > best || holders == 0) {
        best = records[i]->DayScore[d];
        holders = 1;
        holder = i;
      } else if (records[i]->DayScore[d] == best) {
        ++holders;
      }
    }
    if (holders == 1 && best > 0) all[holder].bonus += PointsAmount(5000);
  }
  std::stable_sort(all.begin(), all.end(), [](const Expected& a, const Expected& b) {
    return a.month + a.bonus > b.month + b.bonus;
  });
  return all;
}

TEST(LeagueSimulationTest, AMonthOfTwentyBoardsThroughAnUnreliableMailer) {
  std::mt19937 random(2026);
  const testing::TestLeague t(kMembers);
  const KeyPair outsider = NewKeyPair();
  const std::string league_hands = testing::Decks(kDays);
  std::vector<std::unique_ptr<SimBoard>> boards;
  for (const std::string& id : t.ids) {
    auto b = std::make_unique<SimBoard>();
    b->id = id;
    b->league = t.As(id);
    b->hands = league_hands;
    b->env.MakeDirectory("out");
    const int players = 3 + static_cast<int>(random() % 4);
    for (int i = 0; i < players; ++i) {
      PlayerRecord p;
      // Some names on several boards: the board tells them apart.
      p.PlayerName = i == 0 ? "ALICE" : id + " PLAYER " + std::to_string(i);
      b->players.push_back(p);
    }
    boards.push_back(std::move(b));
  }
  // One member has not received the league's decks: it plays its own.
  boards.back()->hands = testing::Decks(kDays).replace(2, 1, "\x01");
  SimBoard& coordinator = *boards.front();

  std::vector<Mail> delayed;  // carried days later, past their day's end
  int forged = 0;
  // Carries a member's packets to the coordinator: some lost, some twice,
  // some late, all shuffled; now and then a forgery among them.
  auto carry = [&](bool reliable) {
    std::vector<Mail> post;
    for (auto& b : boards) {
      if (b->id == "C") continue;
      const std::string box = b->league.OutboxOf("C");
      if (!b->env.DirectoryExists(box)) continue;
      for (const std::string& name : b->env.ListDirectory(box)) {
        Mail m{name, b->env.FileText(box + "/" + name)};
        b->env.Remove(box + "/" + name);
        const unsigned fate = reliable ? 99 : random() % 10;
        if (fate == 0) continue;  // lost
        if (fate == 1) post.push_back(m);  // twice
        if (fate == 2) {
          delayed.push_back(m);
          continue;
        }
        post.push_back(m);
      }
    }
    if (reliable || random() % 3 == 0) {
      post.insert(post.end(), delayed.begin(), delayed.end());
      delayed.clear();
    }
    if (!reliable && !post.empty()) {
      // A forgery, of one of three kinds, copying a real packet.
      const Packet real = Read(post[random() % post.size()].bytes, coordinator.league);
      Packet fake = real;
      fake.serial += 1000000;
      std::string bytes;
      switch (random() % 3) {
        case 0:  // signed with a key not of the league
          bytes = Seal(fake, outsider);
          break;
        case 1:  // a byte altered after signing
          bytes = Seal(fake, t.Keys(fake.from));
          bytes[bytes.size() - 200] = static_cast<char>(bytes[bytes.size() - 200] ^ 0x40);
          break;
        default:  // replayed from another league the board is in, with its key
          fake.league = "OTHER";
          bytes = Seal(fake, t.Keys(fake.from));
      }
      post.push_back({"X" + std::to_string(forged) + "-" + PacketName(fake), bytes});
      ++forged;
    }
    std::shuffle(post.begin(), post.end(), random);
    for (size_t i = 0; i < post.size(); ++i)
      coordinator.env.FileText("in/" + std::to_string(i) + "-" + post[i].name) = post[i].bytes;
  };
  // Carries the coordinator's packets to the members, reliably.
  auto deliver = [&]() {
    for (auto& b : boards) {
      if (b->id == "C") continue;
      const std::string box = coordinator.league.OutboxOf(b->id);
      for (const std::string& name : coordinator.env.ListDirectory(box)) {
        b->env.FileText("in/" + name) = coordinator.env.FileText(box + "/" + name);
        coordinator.env.Remove(box + "/" + name);
      }
    }
  };
  auto run = [&](SimBoard& b) {
    return Process(b.env, b.league, t.Keys(b.id),
                   BoardData{kMonth, testing::PlayersBytes(b.players), b.hands});
  };

  // A day's mail: the members send, the coordinator takes and answers, the
  // members take the answer.
  auto round = [&](bool reliable) {
    for (auto& b : boards)
      if (b->id != "C") run(*b);
    carry(reliable);
    run(coordinator);
    deliver();
    for (auto& b : boards)
      if (b->id != "C") run(*b);
  };

  for (int day = 1; day <= kDays; ++day) {
    for (auto& b : boards) {
      b->env.SetTime(2026, 12, day, 23, 0, 0);
      for (PlayerRecord& p : b->players) {
        if (random() % 4 == 0) continue;  // not played today
        // Few distinct scores, so that days are tied across boards.
        const Amount score = PointsAmount(static_cast<int64_t>(random() % 8) * 100);
        p.DayScore[day] = score;
        p.HandsPlayed[day] = 1;
        p.MonthScore += score;
        ++p.DaysPlayed;
      }
    }
    round(false);
  }
  // After the month: each member's last packet resent, the late ones come.
  round(true);

  const std::vector<Expected> want = FromPlayerFiles(boards, league_hands);
  const std::vector<Standing> got =
      StandingsOf(coordinator.league, LoadState(coordinator.env, coordinator.league), kMonth);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].board, want[i].board);
    EXPECT_EQ(formats::Trim(got[i].result.PlayerName), want[i].name);
    EXPECT_EQ(got[i].result.MonthScore, want[i].month);
    EXPECT_EQ(got[i].result.Bonus, want[i].bonus);
  }
  // Every member holds the same standings.
  const std::string standings = EncodeStandings(got);
  for (auto& b : boards) {
    if (b->id == "C") continue;
    const State state = LoadState(b->env, b->league);
    const Packet* held = state.Find(Kind::kStandings, "C", kMonth);
    ASSERT_TRUE(held) << b->id;
    EXPECT_TRUE(held->body == standings) << b->id;
  }
  // Every forgery refused, logged and put aside.
  ASSERT_GT(forged, 10);
  const std::string log = coordinator.env.FileText(kLeagueLog);
  int refused = 0;
  const std::string aside = "(moved to in/refused)\r\n";
  for (size_t at = log.find(aside); at != std::string::npos; at = log.find(aside, at + 1))
    ++refused;
  EXPECT_EQ(refused, forged);
  EXPECT_EQ(static_cast<int>(coordinator.env.ListDirectory("in/refused").size()), forged);
  EXPECT_TRUE(coordinator.env.ListDirectory("in").empty());
}

}  // namespace
}  // namespace league
