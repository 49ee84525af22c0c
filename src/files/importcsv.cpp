// Reading CSV, as the CSV export and spreadsheets write it, into task records.
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "core/task.h"
#include "files/import.h"
#include "files/importing.h"
#include "files/importtext.h"
#include "files/taskcommands.h"
#include "view/layout.h"

namespace files {

using namespace importing;

namespace {

// Reads CSV text a row at a time (RFC 4180: quoted fields may hold commas, quotes doubled, and
// line breaks; lines end with CR LF or LF), so that a file is refused at its first fault without
// being held whole. A field is a view of the text where it stands there whole, and is copied
// into a buffer that every row reuses only where its quotes part it.
class CsvRows {
  public:
    CsvRows(ImportText& text, size_t start) : text_(text), at_(start) {}

    // The next row that is not empty and the line it begins on; false at the end of the text,
    // or with `error` naming the line of a quote left open. The fields hold until the next call.
    bool next(std::vector<std::string_view>& fields, int& rowLine, std::string& error) {
        while (!finished_) {
            rowLine = line_;
            const bool ended = readRow();
            if (!ended) {
                finished_ = true;
                if (quoted_) {
                    error = "line " + std::to_string(rowLine) + ": a quoted field is not closed";
                    return false;
                }
            }
            if (any_) {
                fields.clear();
                for (const Field& f : fields_)
                    fields.push_back(f.copied ? std::string_view(buffer_).substr(f.start, f.length)
                                              : window_.substr(f.start, f.length));
                return true;
            }
        }
        return false;
    }

  private:
    // Where a field's text is: in the window, or copied into the buffer.
    struct Field {
        size_t start = 0, length = 0;
        bool copied = false;
    };
    enum class Scan { lineEnd, textEnd, more };

    // One line's fields; false when the text ends before a line end. A row that runs past the
    // window is read again from its start in a larger one.
    bool readRow() {
        const int line = line_;
        for (size_t want = 1;;) {
            window_ = text_.from(at_, want);
            const Scan scan = scanRow(window_.size() < want);
            if (scan != Scan::more) return scan == Scan::lineEnd;
            line_ = line;
            want = window_.size() + 1;
        }
    }

    // The byte at i of the window goes into the row's last field.
    void take(size_t i) {
        Field& f = fields_.back();
        any_ = true;
        if (!f.copied && f.length == 0) f.start = i;
        if (!f.copied && f.start + f.length == i) {
            ++f.length;
            return;
        }
        if (!f.copied) {
            const size_t start = buffer_.size();
            buffer_.append(window_.substr(f.start, f.length));
            f.start = start;
            f.copied = true;
        }
        buffer_ += window_[i];
        ++f.length;
    }

    Scan scanRow(bool textEnded) {
        fields_.assign(1, Field());
        buffer_.clear();
        quoted_ = any_ = false;
        const std::string_view w = window_;
        for (size_t i = 0; i < w.size(); ++i) {
            const char c = w[i];
            // A quote or a CR at the end of the window cannot be told until the next byte is.
            if ((c == '"' || c == '\r') && i + 1 == w.size() && !textEnded) return Scan::more;
            if (quoted_) {
                if (c == '"' && i + 1 < w.size() && w[i + 1] == '"') {
                    take(i++);
                } else if (c == '"') {
                    quoted_ = false;
                } else {
                    if (c == '\n') ++line_;
                    take(i);
                }
                continue;
            }
            if (c == '"' && fields_.back().length == 0) {
                quoted_ = any_ = true;
            } else if (c == ',') {
                fields_.emplace_back();
                any_ = true;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && i + 1 < w.size() && w[i + 1] == '\n') ++i;
                at_ += i + 1;
                ++line_;
                return Scan::lineEnd;
            } else {
                take(i);
            }
        }
        if (!textEnded) return Scan::more;
        at_ += w.size();
        return Scan::textEnd;
    }

    ImportText& text_;
    size_t at_;
    int line_ = 1;
    bool finished_ = false, quoted_ = false, any_ = false;
    std::string_view window_;
    std::vector<Field> fields_;
    std::string buffer_;  // the fields that are not whole in the text
};

std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(uint8_t(c)));
    return text;
}

// The columns a CSV may have: the three of the export, and every field by its default heading.
constexpr int COL_TASK = -1, COL_LEVEL = -2, COL_MASTER = -3, COL_NONE = -9;

int columnFor(const std::string& heading) {
    const std::string name = lower(heading);
    if (name == "task") return COL_TASK;
    if (name == "level") return COL_LEVEL;
    if (name == "master") return COL_MASTER;
    for (int f = 0; f < fieldCount; ++f) {
        if (f != FID_LAST && name == lower(view::defaultHeading(FieldId(f)))) return f;
    }
    return COL_NONE;
}

bool csvNumber(std::string_view text, long low, long high, long& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool csvTime(std::string_view text, float& out) {
    if (text.empty()) {
        out = 0;
        return true;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// One value into its field; false with the reason.
bool csvSet(Builder& b, Task& t, int field, std::string_view value, std::string& why) {
    long n;
    Date d;
    switch (field) {
        case FID_ABC: {
            const std::string v = lower(std::string(value));
            if (v != "" && v != "a" && v != "b" && v != "c")
                return why = "ABC takes A, B or C", false;
            t.setAbc(v.empty() ? 0 : v[0] - 'a' + 1);
            return true;
        }
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE: {
            if (!value.empty() && !parseIsoDate(std::string(value), d))
                return why = "a date is written YYYY-MM-DD, from 1980 to 2079", false;
            if (value.empty()) d = Date{};
            (field == FID_START     ? t.start
             : field == FID_DUE     ? t.due
             : field == FID_CREATED ? t.created
                                    : t.doneDate) = d;
            return true;
        }
        case FID_ALLOW:
        case FID_COMPLETED:
            if (!csvTime(value, field == FID_ALLOW ? t.allow : t.completed))
                return why = "a time is a number of hours", false;
            return true;
        case FID_PRIORITY:
            if (value.empty()) return t.number = 0, true;
            if (!csvNumber(value, 0, 255, n))
                return why = "Priority is a number from 0 to 255", false;
            t.number = uint8_t(n);
            return true;
        case FID_CRITPATH:
            if (value.empty()) return t.setCritPath(0), true;
            if (!csvNumber(value, 0, 15, n))
                return why = "Crit. Path is a number from 0 to 15", false;
            t.setCritPath(int(n));
            return true;
        case FID_DONE: {
            const std::string v = lower(std::string(value));
            if (v != "y" && v != "n" && v != "" && v != "yes" && v != "no")
                return why = "Done? takes Y or N", false;
            t.setDone(v == "y" || v == "yes");
            return true;
        }
        case FID_DESCRIPTION:
            return b.setText(t.description, value.empty() ? std::string_view(" ") : value) ||
                   (why = "out of memory", false);
        case FID_ASSIGNED:
            return b.setText(t.assignedTo, value.empty() ? std::string_view(" ") : value) ||
                   (why = "out of memory", false);
        default:  // Remaining, Has sub? and the diagram follow from the rest
            return true;
    }
}

bool readCsv(ImportText& text, const Date& today, Imported& result, std::string& error) {
    CsvRows reader(text, textStart(text));
    std::vector<std::string_view> row;
    int line = 0;
    if (!reader.next(row, line, error)) {
        if (!error.empty()) return fail(result, error, error);
        return fail(result, error, "line 1: no heading row");
    }
    std::vector<int> columns;
    bool hasAllow = false;
    for (std::string_view heading : row) {
        columns.push_back(columnFor(std::string(heading)));
        if (columns.back() == COL_NONE)
            return fail(result, error,
                        "line 1: no field is called \"" + std::string(heading) + "\"");
        hasAllow = hasAllow || columns.back() == FID_ALLOW;
    }
    Builder builder(result);
    // The task limit is met while reading: nothing past it is read.
    while (reader.next(row, line, error)) {
        const std::string where = "line " + std::to_string(line);
        if (row.size() != columns.size())
            return fail(result, error,
                        where + ": " + std::to_string(row.size()) +
                            " fields where the heading row has " + std::to_string(columns.size()));
        long level = 1;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (columns[c] == COL_LEVEL && !csvNumber(row[c], 1, 255, level))
                return fail(result, error, where + ": Level is a number from 1 to 255");
        }
        Task* t = builder.add(int(level), false, where, error);
        if (t == nullptr) return fail(result, error, error);
        importDefaults(builder, *t, today);
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string why;
            if (columns[c] >= 0 && !csvSet(builder, *t, columns[c], row[c], why))
                return fail(result, error, where + ": " + why);
            float remaining;
            if (columns[c] == FID_REMAINING && !hasAllow && csvTime(row[c], remaining))
                t->allow = t->completed + remaining;
        }
    }
    if (!error.empty()) return fail(result, error, error);
    if (result.file.listCount == 0) return fail(result, error, "no task follows the heading row");
    markMasters(result.file.list);
    result.file.fields = defaultFields();
    return true;
}

}  // namespace

bool importCsv(ImportText& text, const Date& today, Imported& result, std::string& error) {
    clear(result);
    error.clear();
    return readable(text, readCsv(text, today, result, error), result, error);
}

bool importCsv(std::string_view text, const Date& today, Imported& result, std::string& error) {
    ImportText whole(text);
    return importCsv(whole, today, result, error);
}

}  // namespace files
