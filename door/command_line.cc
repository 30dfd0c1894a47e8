/*
 * Turns the arguments into a CommandLine or one error message, stopping at the first problem.
 * ParseCommandLine walks the arguments from left to right: it splits each option from its value,
 * looks it up in a constant table and has a Parser store it at once, while plain arguments are set
 * aside. Those are judged after the walk, because one option anywhere changes how they are read.
 * Checks that need several options together come last, so a drop file and its format may be given
 * in either order.
 */
#include "door/command_line.h"

#include <string_view>

#include "formats/config_file.h"
#include "formats/text.h"

namespace door {

namespace {

// The words, as the line finds them and as the long options name them.
struct Word {
  // Capitals are needed because TakeWords compares it with upper-cased text.
  const char* word;  // in capitals
  bool CommandLine::*flag;
};
constexpr Word kWords[] = {
    {"SETUP", &CommandLine::setup},   {"EDIT", &CommandLine::edit},
    {"LOCAL", &CommandLine::local},   {"FOSSIL", &CommandLine::stdio},
    {"TELNET", &CommandLine::telnet}, {"UTF8", &CommandLine::utf8},
    {"SPLIT", &CommandLine::split},   {"ALIAS", &CommandLine::alias},
};

enum class Takes { kNothing, kPath, kNode, kFormat, kDirectory };

struct Option {
  const char* name;  // without its dashes
  char short_name;   // 0: none
  Takes takes;
  // Null for an option with a value; one that takes kNothing must have a member here, since Take
  // writes through it unchecked.
  bool CommandLine::*flag;  // a flag option: the member it sets
};
constexpr Option kOptions[] = {
    {"dropfile", 'd', Takes::kPath, nullptr},
    {"dropfile-format", 0, Takes::kFormat, nullptr},
    {"node", 'n', Takes::kNode, nullptr},
    {"data", 0, Takes::kDirectory, nullptr},
    {"local", 0, Takes::kNothing, &CommandLine::local},
    {"stdio", 0, Takes::kNothing, &CommandLine::stdio},
    {"fossil", 0, Takes::kNothing, &CommandLine::stdio},
    {"telnet", 0, Takes::kNothing, &CommandLine::telnet},
    {"utf8", 0, Takes::kNothing, &CommandLine::utf8},
    {"alias", 0, Takes::kNothing, &CommandLine::alias},
    {"split", 0, Takes::kNothing, &CommandLine::split},
    {"check", 0, Takes::kNothing, &CommandLine::check},
    {"maintenance", 0, Takes::kNothing, &CommandLine::maintenance},
    {"help", 'h', Takes::kNothing, &CommandLine::help},
    {"version", 0, Takes::kNothing, &CommandLine::version},
};

constexpr char kFormatNames[] =
    "DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, SFDOORS.DAT, CHAIN.TXT, DORINFOn.DEF and BBSDEV.DRP";

// The whole name must match, in lower case as the table has it: "--Node" is unknown.
const Option* LongOption(std::string_view name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

const Option* ShortOption(char name) {
  for (const Option& o : kOptions)
    if (o.short_name != 0 && name == o.short_name) return &o;
  return nullptr;
}

// The file name at the end of a path.
std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind(formats::kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class Parser {
 public:
  // Takes one option, named as the line spells it (`shown`), with its value
  // when it has one; false when it is wrong (error() says why).
  bool Take(const Option& o, const std::string& shown, const std::string* value) {
    // A value counts even when empty, so "--local=" is refused, and so is "-hx": short options
    // can't be bundled.
    if (o.takes == Takes::kNothing) {
      if (value) return Fail(shown + " takes no value");
      line_.*o.flag = true;
      return true;
    }
    // Refusing an empty value keeps "" in drop_file and data_directory meaning "not given".
    if (!value || value->empty()) return Fail(shown + " needs a value");
    switch (o.takes) {
      case Takes::kPath:
        line_.drop_file = *value;
        break;
      case Takes::kFormat:
        // Kept apart from line_ until Finish, as the --dropfile it belongs to may come later.
        format_ = DropFormatFor(*value);
        if (format_ == DropFormat::kUnknown)
          return Fail(shown + " " + *value + ": no drop file format; the formats are " +
                      kFormatNames);
        break;
      case Takes::kNode: {
        const std::optional<int> node = PlainNodeNumber(*value);
        if (!node)
          return Fail(shown + " " + *value + ": the node is a number from 1 to " +
                      std::to_string(formats::kNodeRecordCount));
        line_.node = *node;
        break;
      }
      case Takes::kDirectory:
        line_.data_directory = *value;
        break;
      case Takes::kNothing:
        break;
    }
    return true;
  }

  // The arguments that are no options: the whole line of words of a line
  // without options, else each a word by itself.
  bool TakeWords(const std::vector<std::string>& words, bool options) {
    if (!options) {
      std::string joined;
      for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
      const std::string upper = formats::Upper(joined);
      // A search, not a comparison: "/local" sets local, and text that holds none of the words is
      // ignored without an error.
      for (const Word& w : kWords)
        if (upper.find(w.word) != std::string::npos) line_.*w.flag = true;
      line_.question = formats::Trim(joined) == "?";
      return true;
    }
    for (const std::string& given : words) {
      const std::string upper = formats::Upper(given);
      bool known = upper == "?";
      if (known) line_.question = true;
      for (const Word& w : kWords) {
        if (upper != w.word) continue;
        line_.*w.flag = true;
        known = true;
      }
      if (!known)
        return Fail(given + ": neither an option nor a word (LOCAL, FOSSIL, TELNET, UTF8, ALIAS, "
                            "SPLIT, SETUP, EDIT)");
    }
    return true;
  }

  // What the options say together.
  bool Finish() {
    if (format_ != DropFormat::kUnknown && line_.drop_file.empty())
      return Fail("--dropfile-format goes with --dropfile PATH");
    if (!line_.drop_file.empty()) {
      // A format given by option wins over the file's name. Without one, "/bbs/node1/door32.sys"
      // is cut to "door32.sys", which DropFormatFor matches in any letter case.
      line_.drop_format = format_ != DropFormat::kUnknown
                              ? format_
                              : DropFormatFor(BaseName(line_.drop_file));
      if (line_.drop_format == DropFormat::kUnknown)
        return Fail("--dropfile " + line_.drop_file +
                    ": its name tells no drop file format; name it with --dropfile-format (" +
                    kFormatNames + ")");
    }
    if (line_.check && line_.maintenance) return Fail("--check and --maintenance go alone");
    return true;
  }

  // Returns false so that a check can record its message and leave in one statement.
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  CommandLine& line() { return line_; }
  const std::string& error() const { return error_; }

 private:
  CommandLine line_;
  DropFormat format_ = DropFormat::kUnknown;
  std::string error_;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  Parser p;
  std::vector<std::string> words;
  // Set by a lone "--" too, so the words after it must match whole.
  bool options = false;
  bool only_words = false;  // after "--"
  auto done = [&](bool sound) {
    return sound ? ParsedCommandLine{.line = p.line()} : ParsedCommandLine{.error = p.error()};
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single "-" counts as a word; the size test also makes arg[1] below a real character.
    if (only_words || arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    options = true;
    if (arg == "--") {
      only_words = true;
      continue;
    }
    // The value of an option that takes one: after "=" or in the next
    // argument (--node 3, --node=3), for a short one also joined (-n3).
    std::string shown, value;
    const Option* o = nullptr;
    // Ends up true whenever a value was found, which tells "--node=" (empty value) from "--node"
    // (none).
    bool joined = false;
    if (arg[1] == '-') {
      // The first "=" splits, so a path may hold others: "--data=/a=b" gives "/a=b".
      const size_t equals = arg.find('=');
      shown = arg.substr(0, equals);
      o = LongOption(std::string_view(shown).substr(2));
      if (equals != std::string::npos) {
        joined = true;
        value = arg.substr(equals + 1);
      }
    } else {
      shown = arg.substr(0, 2);
      o = ShortOption(arg[1]);
      if (arg.size() > 2) {
        joined = true;
        value = arg.substr(2);
      }
    }
    if (!o) return done(p.Fail("unknown option " + shown));
    // The next argument is taken whatever it looks like: "--node --local" fails on the value
    // "--local" instead of setting local. Advancing i keeps the value from being read again as an
    // argument.
    if (o->takes != Takes::kNothing && !joined && i + 1 < args.size()) {
      joined = true;
      value = args[++i];
    }
    if (!p.Take(*o, shown, joined ? &value : nullptr)) return done(false);
  }
  // Words are judged first, so an unknown word is reported before a clash between options.
  return done(p.TakeWords(words, options) && p.Finish());
}

}  // namespace door
