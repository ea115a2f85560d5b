/*
 * Keeps typed values by key in memory and stores them as one text file through a FileSystem.
 * Construction reads and parses the file, and only a complete, valid one fills the map; otherwise
 * it starts empty and getters answer with the caller's defaults. Setters go through put(), which
 * marks the map dirty on a real change, and save(), flushIfDirty() and the destructor share
 * write(), which stores the whole map if it is dirty. An unreadable or corrupt file is left in
 * place until a write is ready to replace it, then moved aside.
 */
#include "engine/store/Settings.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/log.h"
#include "engine/store/FileSystem.h"

// File format, one entry per line, fields separated by tabs:
//
//   runestack-settings 1
//   float<TAB>master vol<TAB>0.8
//   int<TAB>best score<TAB>12000
//   string<TAB>player<TAB>Ana\x0aRow two
//   end 3
//
// Keys and strings are escaped: a backslash is "\\", any control byte is "\xHH", so a line
// never holds a raw tab or newline of its own. Floats are written in the shortest form that
// reads back to the same bits. The end line carries the entry count; a file without it, or
// whose last line has no line end, was cut short.

namespace engine {
namespace {

constexpr std::string_view kHeader = "runestack-settings 1";
// Must stay the beginning of kHeader: the parser uses it to tell another format version from a
// file that is not settings at all.
constexpr std::string_view kHeaderName = "runestack-settings ";
constexpr std::string_view kEnd = "end ";
// Corrupt files kept aside: "<file>.corrupt" (the newest) to "<file>.corrupt.<kKeptAsides - 1>".
constexpr int kKeptAsides = 3;

// The rule is the same as in validKey(), which reports instead of throwing. The two must agree: a
// key let in here but refused there would make the whole saved file count as corrupt.
void checkKey(const std::string& key) {
    if (key.empty()) throw std::invalid_argument("Settings: empty key");
    // The explicit length 3 keeps the NUL in the set; without it the literal would end before it.
    if (key.find_first_of(std::string_view("\n\t\0", 3)) != std::string::npos)
        throw std::invalid_argument("Settings: key holds a newline, tab or NUL");
}

bool validKey(std::string_view key) {
    return !key.empty() && key.find_first_of(std::string_view("\n\t\0", 3)) == std::string_view::npos;
}

// Takes an unsigned byte, so the bytes of UTF-8 text from 0x80 up do not count as control bytes
// and are written as they are.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

void appendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if (isControl(c)) {
            out += "\\x";
            // The high half of the byte, then the low: a newline, 0x0a, becomes "\x0a".
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes appendEscaped(). Gives nothing for a raw control byte, an unknown escape or one cut off
// at the end, so damaged text is refused instead of being read as something else.
std::optional<std::string> unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        // A value runs to the end of its line, so an extra tab in a string entry is caught here.
        if (isControl(static_cast<unsigned char>(ch))) return std::nullopt;
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < s.size() && s[i + 1] == 'x' && hexDigit(s[i + 2]) >= 0 && hexDigit(s[i + 3]) >= 0) {
            // For "\x41" this is 4 * 16 + 1 = 65, the letter A. Skipping 3 here and 1 in the loop
            // passes the whole escape.
            out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The number must take up the whole field: "12x", " 5" and an empty field give nothing, and so
// does a value out of range for T. from_chars ignores the locale, so a decimal comma setting
// cannot change how floats are read.
template <typename T>
std::optional<T> parseNumber(std::string_view s) {
    T value{};
    const auto* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string lineError(int lineNo, std::string_view what) {
    return "line " + std::to_string(lineNo) + ": " + std::string(what);
}

// Returns what is wrong with the text, or nothing if it parsed; `out` holds the entries.
template <typename Map>
std::optional<std::string> parseText(std::string_view text, Map& out) {
    if (text.empty()) return "empty file";
    // The map must come in empty, because the end marker is checked against its size. After an
    // error it may hold the entries read so far, so callers use it only on success.
    std::size_t pos = 0;
    int lineNo = 0;
    bool ended = false;
    while (pos < text.size()) {
        ++lineNo;
        const auto nl = text.find('\n', pos);
        if (ended) return lineError(lineNo, "text after the end marker");
        const auto line = text.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
        // Junk without a line end is still junk, not a cut-short settings file.
        const bool junkHeader = lineNo == 1 && !kHeader.starts_with(line) && !line.starts_with(kHeaderName);
        // "runest" alone is the start of a header and counts as cut short, while "hello" alone
        // goes on to the header check and is reported as not being a settings file.
        if (nl == std::string_view::npos && !junkHeader)
            return lineError(lineNo, "cut short (no line end, no end marker)");
        pos = nl == std::string_view::npos ? text.size() : nl + 1;

        if (lineNo == 1) {
            if (line == kHeader) continue;
            if (line.starts_with(kHeaderName)) return lineError(1, "unsupported version");
            return lineError(1, "not a settings file header");
        }
        // No entry can be taken for this line, since an entry starts with its type and a tab.
        if (line.starts_with(kEnd)) {
            const auto count = parseNumber<std::size_t>(line.substr(kEnd.size()));
            if (!count) return lineError(lineNo, "bad end marker");
            // Catches whole lines lost from the middle, which would leave text that otherwise
            // parses.
            if (*count != out.size())
                return lineError(lineNo, "end marker counts " + std::to_string(*count) + " entries, " +
                                             std::to_string(out.size()) + " were read");
            ended = true;
            continue;
        }

        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return lineError(lineNo, "not an entry");
        const auto type = line.substr(0, tab1);
        // Unescaped only after the split at raw tabs, so an escaped tab cannot shift the fields;
        // validKey() then refuses it within a key.
        const auto key = unescape(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const auto raw = line.substr(tab2 + 1);
        if (!key || !validKey(*key)) return lineError(lineNo, "bad key");
        // Refused rather than letting one value win silently.
        if (out.contains(*key)) return lineError(lineNo, "duplicate key");

        if (type == "int") {
            const auto v = parseNumber<int>(raw);
            if (!v) return lineError(lineNo, "bad int value");
            out.emplace(*key, *v);
        } else if (type == "float") {
            const auto v = parseNumber<float>(raw);
            if (!v) return lineError(lineNo, "bad float value");
            out.emplace(*key, *v);
        } else if (type == "string") {
            auto v = unescape(raw);
            if (!v) return lineError(lineNo, "bad string value");
            out.emplace(*key, std::move(*v));
        } else {
            return lineError(lineNo, "unknown type");
        }
    }
    // Reached when every line is complete but the file stops between two of them.
    if (!ended) return "no end marker; the file was cut short";
    return std::nullopt;
}

// Writes entries in the map's order, so equal contents in a sorted map give equal text;
// checkSettingsText() depends on that.
template <typename Map>
std::string serialize(const Map& values) {
    std::string text(kHeader);
    text += '\n';
    for (const auto& [key, value] : values) {
        if (std::holds_alternative<int>(value)) {
            text += "int\t";
        } else if (std::holds_alternative<float>(value)) {
            text += "float\t";
        } else {
            text += "string\t";
        }
        appendEscaped(text, key);
        text += '\t';
        if (const int* i = std::get_if<int>(&value)) {
            text += std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            // The shortest form of a float is far below 64 characters, so the conversion cannot
            // run out of room.
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, *f);
            text.append(buf, res.ptr);
        } else {
            appendEscaped(text, std::get<std::string>(value));
        }
        text += '\n';
    }
    text += kEnd;
    text += std::to_string(values.size());
    text += '\n';
    return text;
}

// For "settings", 0 gives "settings.corrupt" and 1 gives "settings.corrupt.1".
std::filesystem::path asideName(const std::filesystem::path& file, int n) {
    std::filesystem::path p = file;
    p += ".corrupt";
    if (n > 0) p += "." + std::to_string(n);
    return p;
}

// Moves the file to "<file>.corrupt", shifting the earlier asides up one name and dropping the
// oldest, so that a few are kept and a name is always free. Returns what the last move found.
FileResult moveAside(FileSystem& files, const std::filesystem::path& file) {
    // Goes from the oldest name down, so each target is already free or due to be dropped:
    // .corrupt.1 becomes .corrupt.2, then .corrupt becomes .corrupt.1. Results are ignored, as a
    // missing aside is normal.
    for (int n = kKeptAsides - 1; n > 0; --n) files.rename(asideName(file, n - 1), asideName(file, n));
    return files.rename(file, asideName(file, 0));
}

}  // namespace

std::optional<std::string> checkSettingsText(std::string_view text) {
    std::map<std::string, std::variant<int, float, std::string>> parsed;
    if (auto error = parseText(text, parsed)) return error;
    // What parsed must write back as it was read.
    const std::string again = serialize(parsed);
    std::map<std::string, std::variant<int, float, std::string>> reparsed;
    if (auto error = parseText(again, reparsed)) return "written back, it does not read: " + *error;
    // Compares the texts and not the maps, because a NaN value would never equal itself.
    if (serialize(reparsed) != again) return "written back, it reads differently";
    return std::nullopt;
}

Settings::Settings(std::filesystem::path file) : Settings(localFiles(), std::move(file)) {}

// The file system is kept by reference and must outlive this object, whose destructor may still
// write through it.
Settings::Settings(FileSystem& files, std::filesystem::path file) : files_(files), file_(std::move(file)) {
    load();
}

Settings::~Settings() {
    flushIfDirty();
}

void Settings::load() {
    FileResult read = files_.readWhole(file_);
    // No file yet is the normal first start, so nothing is logged.
    if (read.outcome == FileResult::Missing) return;
    // Blocked means that no file can exist under this name, so there is no original to keep.
    if (read.outcome != FileResult::Done) {
        // Something is there that we could not read; keep it when we first write.
        keepOriginal_ = read.outcome != FileResult::Blocked;
        Log::warn("Settings: ignoring unreadable file " + file_.string() + " (" + read.problem + "); using defaults");
        return;
    }
    std::map<std::string, Value> parsed;
    if (const auto error = parseText(read.bytes, parsed)) {
        keepOriginal_ = true;
        Log::warn("Settings: ignoring corrupt file " + file_.string() + " (" + *error + "); using defaults");
        return;
    }
    values_ = std::move(parsed);
}

// The getters do not convert: a key stored as a float gives getInt() its default, just as a
// missing key does.
int Settings::getInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Settings::getFloat(const std::string& key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

// Throws std::invalid_argument for a bad key before anything changes. A new type for an existing
// key replaces the old value, so int 1 followed by float 1 counts as a change.
void Settings::put(const std::string& key, Value value) {
    checkKey(key);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // Floats compare by bits: -0 must replace +0, and NaN must not count as a change
        // every time.
        const Value& old = it->second;
        const bool same =
            old.index() == value.index() &&
            (std::holds_alternative<float>(value) ? std::bit_cast<std::uint32_t>(std::get<float>(old)) ==
                                                        std::bit_cast<std::uint32_t>(std::get<float>(value))
                                                  : old == value);
        // Leaves dirty_ alone, so setting the same value every frame causes no writes.
        if (same) return;
        it->second = std::move(value);
    } else {
        values_.emplace(key, std::move(value));
    }
    dirty_ = true;
}

void Settings::setInt(const std::string& key, int value) {
    put(key, value);
}
void Settings::setFloat(const std::string& key, float value) {
    put(key, value);
}
void Settings::setString(const std::string& key, const std::string& value) {
    put(key, value);
}

bool Settings::hasKey(const std::string& key) const {
    return values_.contains(key);
}

void Settings::deleteKey(const std::string& key) {
    // Removing a key that is not there changes nothing and needs no write.
    if (values_.erase(key) > 0) dirty_ = true;
}

void Settings::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool Settings::save() {
    // An explicit save logs every failure, even one identical to the last.
    return write(false);
}

void Settings::flushIfDirty() {
    // Suits repeated calls: while the same failure goes on, it is logged once.
    write(true);
}

// Returns true when the file is up to date, including when there was nothing to write. After a
// failure dirty_ stays set, so the next call tries again with the values of that time.
bool Settings::write(bool quietRepeat) {
    if (!dirty_) return true;
    try {
        // Keeping a corrupt file is worth a try once the new contents are safely stored, never a
        // reason not to save.
        auto keepCorrupt = [&] {
            if (!keepOriginal_) return;
            const FileResult moved = moveAside(files_, file_);
            if (moved.outcome == FileResult::Done)
                Log::warn("Settings: kept corrupt file " + file_.string() + " as " + asideName(file_, 0).string());
            else if (moved.outcome != FileResult::Missing)
                Log::warn("Settings: could not keep corrupt file " + file_.string() + " aside (" + moved.problem +
                          "); replacing it");
            // Cleared even if the move failed, because the new contents are about to take the
            // file's place and a later write must not set those aside as corrupt. If writing fails
            // before this callback runs, the flag stays for the next try.
            keepOriginal_ = false;
        };
        const FileResult written = files_.writeWhole(file_, serialize(values_), keepCorrupt);
        if (written.outcome != FileResult::Done) {
            std::string line =
                "Settings: could not save " + file_.string() + " (" + written.problem + "); values kept in memory";
            // The whole line is compared, so a different problem is logged even on a quiet repeat.
            if (!quietRepeat || line != lastFailure_) Log::warn(line);
            lastFailure_ = std::move(line);
            return false;
        }
        dirty_ = false;
        // Forgotten after a success, so the same failure is logged again if it comes back later.
        lastFailure_.clear();
        return true;
    } catch (...) {
        // Only an allocation can throw here; the values stay in memory for the next try.
        try {
            // Building this message allocates too, hence the inner try: nothing may escape, since
            // the destructor also comes through here.
            Log::warn("Settings: could not save " + file_.string() + " (out of memory)");
        } catch (...) {
        }
        return false;
    }
}

}  // namespace engine
