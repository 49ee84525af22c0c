// The bytes of filter logic files and archive files, and their readers, which check what they
// read before any of it is used.
#include "filter/archive.h"

#include <cstring>
#include <vector>

#include "core/outline.h"
#include "core/task.h"
#include "filter/criteria.h"
#include "filter/filtered.h"

namespace filter {

namespace {

constexpr size_t headerSize = 7;
constexpr size_t rowSize = 8;
constexpr size_t nextOffset = 49;  // the next link in a record image
const char version[] = "1.0";

uint8_t addFlag = 1;

void putU16(std::string& out, uint16_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void putHeader(std::string& out, const char* kind) {
    out.append(kind, 3);
    out.append(version, 3);
    out += '\0';
}

void putText(std::string& out, const char* text) {
    if (!text) text = "";
    size_t length = std::strlen(text);
    if (length > 0xFFFE) length = 0xFFFE;
    putU16(out, uint16_t(length + 1));
    out.append(text, length);
    out += '\0';
}

// The next link on disk says only whether another task of the block follows.
void putRecord(std::string& out, const Task& task, bool taskFollows) {
    uint8_t image[taskRecordSize];
    packTask(task, image);
    if (taskFollows) image[nextOffset] = 1;
    out.append(reinterpret_cast<const char*>(image), taskRecordSize);
    putText(out, task.description);
    putText(out, task.assignedTo);
}

void putRows(std::string& out) {
    for (int r = 0; r < filterRowCount; ++r) {
        const FilterRow& row = filterRows()[r];
        out += char(row.joinAll);
        putU16(out, row.key);
        putU16(out, row.firstOp);
        out += char(row.joinBoth);
        putU16(out, row.secondOp);
    }
    out += char(doneJoin());
}

bool take(std::FILE* in, void* out, size_t n) {
    return n == 0 || std::fread(out, 1, n, in) == n;
}

bool takeU16(std::FILE* in, uint16_t& value) {
    uint8_t bytes[2];
    if (!take(in, bytes, 2)) return false;
    value = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

// The header's kind and version; its seventh byte is not examined.
bool takeHeader(std::FILE* in, const char* kind) {
    char header[headerSize];
    if (!take(in, header, headerSize)) return false;
    return std::memcmp(header, kind, 3) == 0 && std::memcmp(header + 3, version, 3) == 0;
}

// A text of its stored length; one that lacks its terminating zero gets it in its last byte.
bool takeText(std::FILE* in, std::vector<char>& text) {
    uint16_t length = 0;
    if (!takeU16(in, length)) return false;
    text.assign(length == 0 ? 1 : length, '\0');
    if (!take(in, text.data(), length)) return false;
    text.back() = '\0';
    return true;
}

// One record with its texts, read whole before anything of it is used.
struct Record {
    uint8_t image[taskRecordSize];
    Task task;
    std::vector<char> description;
    std::vector<char> assignedTo;

    bool lastOfBlock() const {
        static const uint8_t zero[4] = {};
        return std::memcmp(image + nextOffset, zero, 4) == 0;
    }
};

bool takeRecord(std::FILE* in, Record& record) {
    if (!take(in, record.image, taskRecordSize)) return false;
    unpackTask(record.image, record.task);
    return takeText(in, record.description) && takeText(in, record.assignedTo);
}

struct RowsRead {
    FilterRow rows[filterRowCount];
    uint8_t join = DONE_OR;
    bool rowsComplete = false;
    bool joinRead = false;
};

// The rows as stored, each brought back to the field its place tests; an operator outside 0 to
// 6 makes no test, which is what it would do anyway.
void takeRows(std::FILE* in, RowsRead& read) {
    uint8_t bytes[filterRowCount * rowSize];
    if (!take(in, bytes, sizeof bytes)) return;
    auto u16 = [](const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); };
    auto op = [](uint16_t value) { return value <= 6 ? value : uint16_t(0); };
    for (int r = 0; r < filterRowCount; ++r) {
        const uint8_t* p = bytes + r * rowSize;
        read.rows[r] = FilterRow{p[0], rowKey(r), op(u16(p + 3)), p[5], op(u16(p + 6))};
    }
    read.rowsComplete = true;
    read.joinRead = take(in, &read.join, 1);
}

void putValue(Task& value, const Record& read, bool withAbc) {
    value.start = read.task.start;
    value.created = read.task.created;
    value.due = read.task.due;
    value.doneDate = read.task.doneDate;
    value.number = read.task.number;
    if (withAbc) value.setAbc(read.task.abc());
    setValueDescription(value, read.description.data());
    setValueAssigned(value, read.assignedTo.data());
}

// Appends one record to the list; false when the list takes no more.
bool appendRecord(const Record& record, core::OutlineBuilder& outline) {
    if (!core::appendTask()) return false;
    Task* task = taskList.tail;
    core::copyFields(task, record.task);
    core::setDescription(task, record.description.data());
    core::setAssignedTo(task, record.assignedTo.data());
    outline.add(task);
    return true;
}

// The tasks of one block, up to the record that ends it.
FileRead takeBlockTasks(std::FILE* in, core::OutlineBuilder& outline, int& appended) {
    Record record;
    for (;;) {
        if (!takeRecord(in, record)) return FileRead::readError;
        if (!appendRecord(record, outline)) return FileRead::listFull;
        ++appended;
        if (record.lastOfBlock()) return FileRead::ok;
    }
}

}  // namespace

std::string logicFileBytes() {
    std::string out;
    putHeader(out, "QLF");
    putRecord(out, firstValue(), false);
    putRecord(out, secondValue(), false);
    putRows(out);
    return out;
}

FileRead readLogicFile(std::FILE* in) {
    if (!takeHeader(in, "QLF")) return FileRead::incompatible;
    Record first, second;
    if (!takeRecord(in, first) || !takeRecord(in, second)) return FileRead::readError;
    RowsRead rows;
    takeRows(in, rows);

    putValue(firstValue(), first, true);
    putValue(secondValue(), second, false);
    if (rows.rowsComplete) std::memcpy(filterRows(), rows.rows, sizeof rows.rows);
    if (rows.joinRead) setDoneJoin(rows.join);
    return FileRead::ok;
}

std::string archiveBlockBytes() {
    std::string out;
    putHeader(out, "QLA");
    for (const Task* t = filteredFirst(); t; t = t->next)
        putRecord(out, *t, t->next != nullptr);
    putRows(out);
    return out;
}

FileRead readArchiveFile(std::FILE* in, int& appended) {
    appended = 0;
    if (!takeHeader(in, "QLA")) return FileRead::incompatible;
    core::OutlineBuilder outline(taskList.tail);
    for (;;) {
        FileRead result = takeBlockTasks(in, outline, appended);
        if (result != FileRead::ok) return result;
        // The block's rows are not used: the criteria stay as they are.
        uint8_t rows[filterRowCount * rowSize + 1];
        if (!take(in, rows, sizeof rows)) return FileRead::readError;
        // Every block that was added to the archive is read, not the first alone.
        int c = std::fgetc(in);
        if (c == EOF) return std::ferror(in) ? FileRead::readError : FileRead::ok;
        std::ungetc(c, in);
        if (!takeHeader(in, "QLA")) return FileRead::readError;
    }
}

uint8_t& addToArchive() {
    return addFlag;
}

void resetArchive() {
    addFlag = 1;
}

}  // namespace filter
