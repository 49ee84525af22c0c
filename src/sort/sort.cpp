// The comparison of tasks by one key and the outline-keeping sort: every master is one unit with
// its sub-tasks, the units of each level are ordered by the keys in priority order, and every
// master's sub-tasks are sorted among themselves in turn.
#include "sort/sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/task.h"
#include "dialog/message.h"
#include "vocabulary/dates.h"

namespace sort {

namespace {

constexpr std::array<int16_t, sortKeyCount> defaultPriority = {
    2,  // FID_ABC
    0,  // FID_START
    4,  // FID_DUE
    0,  // FID_ALLOW
    0,  // FID_COMPLETED
    5,  // FID_REMAINING
    3,  // FID_PRIORITY
    0,  // FID_DESCRIPTION
    1,  // FID_ASSIGNED
    0,  // FID_CREATED
    0,  // FID_CRITPATH
    0,  // FID_DONEDATE
    0,  // FID_DONE
};

const char outOfMemoryText[] = "Out of memory.  Unable to perform sort.";

std::array<int16_t, sortKeyCount> priorities = defaultPriority;

int sign(long long v) {
    return (v > 0) - (v < 0);
}

// Numbers read from a file may be NaN; they sort after every number so that the order stays a
// true order.
int compareFloat(float a, float b) {
    bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) return int(nanA) - int(nanB);
    return (a > b) - (a < b);
}

// Values that sort last when they are 0 (numbered priority, remaining time, no A-B-C priority).
int zeroLast(bool zeroA, bool zeroB) {
    return int(zeroA) - int(zeroB);
}

unsigned char fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

const unsigned char* bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text ? text : "");
}

int compareText(const char* a, const char* b) {
    const unsigned char* p = bytes(a);
    const unsigned char* q = bytes(b);
    for (; *p && *q; ++p, ++q) {
        if (fold(*p) != fold(*q)) return fold(*p) < fold(*q) ? -1 : 1;
    }
    return 0;
}

// The whole texts in the order of their folded bytes (a text before any longer text it begins),
// then of their bytes, so that only identical texts are equal.
int compareWholeText(const char* a, const char* b) {
    const unsigned char* p = bytes(a);
    const unsigned char* q = bytes(b);
    for (; *p && *q; ++p, ++q) {
        if (fold(*p) != fold(*q)) return fold(*p) < fold(*q) ? -1 : 1;
    }
    if (*p || *q) return *p ? 1 : -1;
    int c = std::strcmp(reinterpret_cast<const char*>(bytes(a)),
                        reinterpret_cast<const char*>(bytes(b)));
    return (c > 0) - (c < 0);
}

// Remaining time counts as 0 when it is negative (or not a number).
float remaining(const Task& t) {
    float r = t.allow - t.completed;
    return std::isnan(r) || r < 0.0f ? 0.0f : r;
}

const Date& dateOf(int key, const Task& t) {
    switch (key) {
        case FID_START:
            return t.start;
        case FID_DUE:
            return t.due;
        case FID_CREATED:
            return t.created;
        default:
            return t.doneDate;
    }
}

// The key at a depth of the sort; every key takes part, the first found when two share a depth.
int keyAtDepth(int depth) {
    for (int key = 0; key < sortKeyCount; ++key) {
        if (priorities[key] == depth) return key;
    }
    return -1;
}

// The value of a number key as an unsigned number that orders as the sort wants, with its ties
// broken so that the sort sees a true order. Texts are ranked instead (TextRecord).
//
// A float as a number that orders as the float does, -0 equal to 0 and NaN after every number.
uint32_t orderedFloat(float v) {
    if (std::isnan(v)) return 0xFFFFFFFFu;
    if (v == 0.0f) v = 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Tasks with time left come first, by that time; then those with none, by the unlimited value
// (negative ones first, NaN last), so that only equal differences are equal.
uint32_t remainingKey(const Task& t) {
    const float raw = t.allow - t.completed;
    // orderedFloat gives positive numbers 0x80000001 to 0xFF800000, zero and the negative ones
    // 0x007FFFFF to 0x80000000: the two ranges are moved apart, in that order.
    if (raw > 0.0f) return orderedFloat(raw) - 0x80000001u;
    if (std::isnan(raw)) return 0xFFFFFFFFu;
    return 0x7F800000u + (orderedFloat(raw) - 0x007FFFFFu);
}

// The day numbers of the dates last seen: the tasks of a list share few dates.
class DayCache {
  public:
    DayNumber dayOf(const Date& date) {
        const uint64_t packed = uint64_t(date.year) << 32 | uint64_t(date.month) << 16 | date.day;
        Entry& e = entries_[(date.year * 31u + date.month * 37u + date.day) % entries_.size()];
        if (!e.used || e.date != packed) e = {packed, dates::toDayNumber(date), true};
        return e.day;
    }

  private:
    struct Entry {
        uint64_t date = 0;
        DayNumber day = 0;
        bool used = false;
    };
    std::array<Entry, 512> entries_{};
};

uint32_t numberKey(int key, const Task& t, DayCache& days) {
    switch (key) {
        case FID_ABC:
            return t.abc() == 0 ? 4 : uint32_t(t.abc());
        case FID_PRIORITY:
            return t.number == 0 ? 256 : t.number;
        case FID_DONE:
            return t.done() ? 1 : 0;
        case FID_ALLOW:
            return orderedFloat(t.allow);
        case FID_COMPLETED:
            return orderedFloat(t.completed);
        case FID_REMAINING:
            return remainingKey(t);
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE:
            return uint32_t(days.dayOf(dateOf(key, t))) ^ 0x80000000u;
        default:  // FID_CRITPATH: every task is equal
            return 0;
    }
}

bool isTextKey(int key) {
    return key == FID_DESCRIPTION || key == FID_ASSIGNED;
}

// A text to be ranked, in the order of compareWholeText: its first bytes folded (zeros after its
// end) in two numbers that order as those bytes do, and which of those bytes are small letters.
// Two texts of at most prefixLength bytes that fold alike differ only in the case of letters,
// and the one with a capital where they first differ comes first: the mask, first byte in the
// highest bit, orders them. Only longer texts with equal prefixes are read again.
constexpr int prefixLength = 16;
// Groups of more units than this are sorted by radixSort.
constexpr int radixMinimum = 64;
constexpr uint32_t longText = 1u << prefixLength;

struct TextRecord {
    uint64_t high;
    uint64_t low;
    uint32_t lower;  // bit 15 - i for a small letter at byte i; longText past prefixLength bytes
    uint32_t index;  // the task's place in the run
};

const char* textOf(int key, const Task& t) {
    return key == FID_DESCRIPTION ? t.description : t.assignedTo;
}

uint64_t bigEndian(const unsigned char* b) {
    uint64_t w;
    std::memcpy(&w, b, sizeof w);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
}

// 0x80 in each of the eight bytes of w that holds a small letter.
uint64_t smallLetters(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101u;
    const uint64_t seven = w & (0x7F * ones);
    const uint64_t fromA = seven + (0x80 - 'a') * ones;
    const uint64_t pastZ = seven + (0x80 - 'z' - 1) * ones;
    return fromA & ~pastZ & ~w & (0x80 * ones);
}

// The highest bits of the eight bytes of w in one byte, the first byte's highest.
uint32_t byteMarks(uint64_t marks) {
    return uint32_t(((marks >> 7) * 0x0102040810204080u) >> 56);
}

// The prefix is folded eight bytes at a time: a small letter loses 0x20.
TextRecord textRecord(const char* text, uint32_t index) {
    const char* p = text ? text : "";
    const size_t length = std::strlen(p);
    unsigned char buffer[prefixLength] = {};
    std::memcpy(buffer, p, std::min(length, size_t(prefixLength)));
    const uint64_t high = bigEndian(buffer), low = bigEndian(buffer + 8);
    const uint64_t smallHigh = smallLetters(high), smallLow = smallLetters(low);
    uint32_t lower = byteMarks(smallHigh) << 8 | byteMarks(smallLow);
    if (length > size_t(prefixLength)) lower |= longText;
    return {high - (smallHigh >> 2), low - (smallLow >> 2), lower, index};
}

// Where the digit d of a record lies among its bytes, for radixSort: the two low bytes of the
// mask of small letters, then the prefix from its last byte to its first.
size_t digitOffset(int d) {
    const size_t field = d < 2    ? offsetof(TextRecord, lower)
                         : d < 10 ? offsetof(TextRecord, low)
                                  : offsetof(TextRecord, high);
    const int size = d < 2 ? 4 : 8;
    const int byte = d < 2 ? d : d < 10 ? d - 2 : d - 10;
    return field + size_t(std::endian::native == std::endian::little ? byte : size - 1 - byte);
}

// The bytes of a key, lowest first, in which some items differ; diff holds the bits in which
// some item differs from the first, from below.
constexpr int maxDigits = 18;

struct Digits {
    int count = 0;
    int digit[maxDigits];

    void add(unsigned __int128 diff, int first, int bytes) {
        for (int i = 0; i < bytes; ++i)
            if (uint8_t(diff >> (8 * i))) digit[count++] = first + i;
    }
};

// Where byte d (the lowest 0) of the key of a unit's word lies among the word's bytes: the key
// stands above the unit's place, in the two lowest bytes.
constexpr int placeBits = 16;

size_t wordDigitOffset(int d) {
    const int byte = placeBits / 8 + d;
    return size_t(std::endian::native == std::endian::little ? byte : 7 - byte);
}

template <typename Item>
const unsigned char* bytesOf(const Item& item) {
    return reinterpret_cast<const unsigned char*>(&item);
}

// A stable sort of count items by the given digits, the lowest first, each the byte at its
// offset in an item: one pass over the items counts every digit, then one pass per digit moves
// them. spare holds count items.
template <typename Item>
void radixSort(Item* items, Item* spare, size_t count, const Digits& digits,
               size_t (*offsetOf)(int)) {
    std::array<std::array<uint32_t, 256>, maxDigits> counts{};
    size_t offset[maxDigits];
    for (int k = 0; k < digits.count; ++k)
        offset[k] = offsetOf(digits.digit[k]);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* bytes = bytesOf(items[i]);
        for (int k = 0; k < digits.count; ++k)
            ++counts[k][bytes[offset[k]]];
    }
    Item* from = items;
    Item* to = spare;
    for (int k = 0; k < digits.count; ++k) {
        std::array<uint32_t, 256>& start = counts[k];
        const size_t at = offset[k];
        uint32_t sum = 0;
        for (uint32_t& c : start) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i)
            to[start[bytesOf(from[i])[at]]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + count, items);
}

int bitWidth(uint32_t v) {
    return int(std::bit_width(v));
}

// One sort of a run. Each task is read for its place in the outline and its number keys, as
// numbers that order as the keys do, and once more for each text key, which is ranked among the
// run's texts. Every group of units is then ordered by one record per unit that holds its keys
// side by side, each in as many bits as its values in this run need, and its place, so that
// units equal in every key keep their order. Keys that do not fit are compared from the values.
// The arrays live in one allocation, which malloc keeps for the next sort once this one frees
// it; arrays of their own went back to the system together, and every sort of a long list had
// the system give it their pages anew.
class RunSorter {
  public:
    RunSorter(Task* first, int n) : n_(n), before_(first->prev) {
        for (int depth = 1; keyAtDepth(depth) >= 0; ++depth)
            keys_.push_back(keyAtDepth(depth));
        m_ = int(keys_.size());
        allocate();
        // The tasks are read here and for the text keys, and linked at the end.
        std::vector<std::pair<int, int>> open;
        open.reserve(64);
        DayCache days;
        Task* t = first;
        for (int i = 0; i < n; ++i, t = t->next) {
            tasks_[i] = t;
            findUnitEnd(i, *t, open);
            for (int d = 0; d < m_; ++d)
                if (!isTextKey(keys_[d]))
                    values_[size_t(i) * m_ + d] = numberKey(keys_[d], *t, days);
        }
        for (const auto& master : open)
            unitEnd_[master.first] = n;
        for (int d = 0; d < m_; ++d)
            if (isTextKey(keys_[d])) rankTexts(d);
        layKeys();
    }

    // Orders every group and relinks the run; gives its new first and last task.
    std::pair<Task*, Task*> sortAndLink() {
        // The whole run, then the sub-tasks of every master that has more than one: each task
        // but the only sub-task of a master begins a unit of one of these groups.
        sortGroup(0, n_);
        for (int i = 0; i < n_; ++i)
            if (unitEnd_[i] - i > 2) sortGroup(i + 1, unitEnd_[i]);
        head_ = last_ = nullptr;
        link(0, n_);
        last_->next = nullptr;
        return {head_, last_};
    }

  private:
    template <typename T>
    T* carve(std::byte*& at, size_t count) {
        T* array = std::launder(reinterpret_cast<T*>(at));
        std::uninitialized_default_construct_n(array, count);
        at += sizeof(T) * count;
        return array;
    }

    // Records first, so that every array is aligned.
    void allocate() {
        const size_t n = size_t(n_);
        const size_t bytes = 2 * n * sizeof(TextRecord) + n * sizeof(Task*) +
                             n * size_t(m_) * sizeof(uint32_t) + 2 * n * sizeof(int);
        memory_.reset(new std::byte[bytes]);
        std::byte* at = memory_.get();
        recordsAt_ = at;
        records_ = carve<TextRecord>(at, n);
        spareAt_ = at;
        spare_ = carve<TextRecord>(at, n);
        tasks_ = carve<Task*>(at, n);
        values_ = carve<uint32_t>(at, n * size_t(m_));
        unitEnd_ = carve<int>(at, n);
        sortedAt_ = carve<int>(at, n);
    }

    // Where each unit ends: a task with sub-tasks takes the following deeper tasks with it, up
    // to the first task that is not deeper. open holds the masters whose ends are not yet known.
    void findUnitEnd(int i, const Task& t, std::vector<std::pair<int, int>>& open) {
        while (!open.empty() && t.level <= open.back().second) {
            unitEnd_[open.back().first] = i;
            open.pop_back();
        }
        if (t.hasSubtasks())
            open.push_back({i, t.level});
        else
            unitEnd_[i] = i + 1;
    }

    int compareTexts(int key, const TextRecord& a, const TextRecord& b) const {
        if (a.high != b.high) return a.high < b.high ? -1 : 1;
        if (a.low != b.low) return a.low < b.low ? -1 : 1;
        if ((a.lower | b.lower) & longText)
            return compareWholeText(textOf(key, *tasks_[a.index]), textOf(key, *tasks_[b.index]));
        return (a.lower > b.lower) - (a.lower < b.lower);
    }

    // The records' digits (digitOffset) in which some of them differ.
    Digits varyingDigits(int count) const {
        uint64_t diffHigh = 0, diffLow = 0;
        uint32_t diffMask = 0;
        for (int i = 0; i < count; ++i) {
            diffHigh |= records_[i].high ^ records_[0].high;
            diffLow |= records_[i].low ^ records_[0].low;
            diffMask |= records_[i].lower ^ records_[0].lower;
        }
        Digits digits;
        digits.add(diffMask & (longText - 1), 0, 2);
        digits.add(diffLow, 2, 8);
        digits.add(diffHigh, 10, 8);
        return digits;
    }

    // Equal texts share a rank; the ranks order as the texts do. The texts are put in the order
    // of their prefixes and masks, which is theirs for texts of at most prefixLength bytes; those
    // that share a prefix with a longer one are put in the order of the whole texts.
    void rankTexts(int d) {
        const int key = keys_[d];
        for (int i = 0; i < n_; ++i)
            records_[i] = textRecord(textOf(key, *tasks_[i]), uint32_t(i));
        radixSort(records_, spare_, size_t(n_), varyingDigits(n_), digitOffset);
        const auto less = [this, key](const TextRecord& a, const TextRecord& b) {
            return compareTexts(key, a, b) < 0;
        };
        for (int i = 0; i < n_;) {
            int j = i + 1;
            bool anyLong = records_[i].lower & longText;
            while (j < n_ && records_[j].high == records_[i].high &&
                   records_[j].low == records_[i].low) {
                anyLong = anyLong || (records_[j].lower & longText);
                ++j;
            }
            if (anyLong) std::sort(records_ + i, records_ + j, less);
            i = j;
        }
        uint32_t rank = 0;
        for (int i = 0; i < n_; ++i) {
            if (i > 0 && compareTexts(key, records_[i - 1], records_[i]) != 0) ++rank;
            values_[size_t(records_[i].index) * m_ + d] = rank;
        }
    }

    // Each key gets the bits its values between the run's least and greatest need. Keys from
    // packed_ on did not fit into 128 bits.
    void layKeys() {
        low_.assign(m_, 0);
        width_.assign(m_, 0);
        for (int d = 0; d < m_; ++d) {
            uint32_t least = 0xFFFFFFFFu, most = 0;
            for (int i = 0; i < n_; ++i) {
                const uint32_t v = values_[size_t(i) * m_ + d];
                least = std::min(least, v);
                most = std::max(most, v);
            }
            low_[d] = least;
            width_[d] = bitWidth(most - least);
        }
        int bits = 0;
        packed_ = 0;
        while (packed_ < m_ && bits + width_[packed_] <= 128)
            bits += width_[packed_++];
        // The units' records then serve no more: their room takes the words.
        narrow_ = packed_ == m_ && bits + placeBits <= 64 && n_ <= (1 << placeBits);
        if (narrow_) {
            words_ = carve<uint64_t>(recordsAt_, size_t(n_));
            wordSpare_ = carve<uint64_t>(spareAt_, size_t(n_));
        }
    }

    TextRecord packedKey(int i) const {
        unsigned __int128 word = 0;
        const uint32_t* v = &values_[size_t(i) * m_];
        for (int d = 0; d < packed_; ++d)
            word = (word << width_[d]) | (v[d] - low_[d]);
        return {uint64_t(word >> 64), uint64_t(word), 0, uint32_t(i)};
    }

    // Units whose packed keys are equal are compared by the keys that did not fit, then by their
    // places.
    bool before(const TextRecord& a, const TextRecord& b) const {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        const uint32_t* va = &values_[size_t(a.index) * m_];
        const uint32_t* vb = &values_[size_t(b.index) * m_];
        for (int d = packed_; d < m_; ++d)
            if (va[d] != vb[d]) return va[d] < vb[d];
        return a.index < b.index;
    }

    // The units of a group in their new order go to the places of its units in the old order.
    void sortGroup(int begin, int end) {
        if (narrow_) {
            sortNarrowGroup(begin, end);
            return;
        }
        int count = 0;
        for (int i = begin; i < end; i = unitEnd_[i])
            records_[count++] = packedKey(i);
        // The units were taken in their old order, which the radix sort keeps for equal keys.
        if (packed_ == m_ && count > radixMinimum)
            radixSort(records_, spare_, size_t(count), varyingDigits(count), digitOffset);
        else
            std::sort(records_, records_ + count,
                      [this](const TextRecord& a, const TextRecord& b) { return before(a, b); });
        int k = 0;
        for (int i = begin; i < end; i = unitEnd_[i])
            sortedAt_[i] = int(records_[k++].index);
    }

    // The same with the keys and the place of each unit in one 64-bit word.
    void sortNarrowGroup(int begin, int end) {
        int count = 0;
        uint64_t diff = 0;
        for (int i = begin; i < end; i = unitEnd_[i]) {
            uint64_t word = 0;
            const uint32_t* v = &values_[size_t(i) * m_];
            for (int d = 0; d < m_; ++d)
                word = (word << width_[d]) | (v[d] - low_[d]);
            words_[count] = word << placeBits | uint64_t(i);
            diff |= words_[count] ^ words_[0];
            ++count;
        }
        if (count > radixMinimum) {
            Digits digits;
            digits.add(diff >> placeBits, 0, (64 - placeBits) / 8);
            radixSort(words_, wordSpare_, size_t(count), digits, wordDigitOffset);
        } else {
            std::sort(words_, words_ + count);
        }
        int k = 0;
        for (int i = begin; i < end; i = unitEnd_[i])
            sortedAt_[i] = int(words_[k++] & ((1u << placeBits) - 1));
    }

    void append(Task* t) {
        t->prev = last_ ? last_ : before_;
        if (last_) last_->next = t;
        if (!head_) head_ = t;
        last_ = t;
    }

    // The units of a group in their new order, each followed by its sub-tasks in theirs.
    void link(int begin, int end) {
        for (int i = begin; i < end; i = unitEnd_[i]) {
            const int h = sortedAt_[i];
            append(tasks_[h]);
            if (unitEnd_[h] - h > 2)
                link(h + 1, unitEnd_[h]);
            else if (unitEnd_[h] - h == 2)
                append(tasks_[h + 1]);
        }
    }

    int n_;
    Task* before_;
    std::vector<int> keys_;  // the keys in priority order
    int m_ = 0;
    std::unique_ptr<std::byte[]> memory_;
    TextRecord* records_ = nullptr;  // the texts of a key, then the units of a group
    TextRecord* spare_ = nullptr;    // room for radixSort
    Task** tasks_ = nullptr;
    uint32_t* values_ = nullptr;  // per task, its m_ key values
    int* unitEnd_ = nullptr;      // one past the last task of the unit a task begins
    // At the place of a group's k-th unit in the old order, the place of its k-th in the new.
    int* sortedAt_ = nullptr;
    std::vector<uint32_t> low_;  // per key, its least value in the run
    std::vector<int> width_;     // and the bits above that it needs
    int packed_ = 0;             // the keys that fit, from the first
    bool narrow_ = false;        // all of them, with the place, in 64 bits
    std::byte* recordsAt_ = nullptr;
    std::byte* spareAt_ = nullptr;
    uint64_t* words_ = nullptr;  // in the room of records_ and spare_
    uint64_t* wordSpare_ = nullptr;
    Task* head_ = nullptr;
    Task* last_ = nullptr;
};

}  // namespace

int16_t* sortPriority() {
    return priorities.data();
}

void resetSortPriority() {
    priorities = defaultPriority;
}

int compareByKey(int key, const Task& a, const Task& b) {
    switch (key) {
        case FID_ABC:
            if (a.abc() == 0 || b.abc() == 0) return zeroLast(a.abc() == 0, b.abc() == 0);
            return sign(a.abc() - b.abc());
        case FID_START:
        case FID_DUE:
        case FID_CREATED:
        case FID_DONEDATE:
            return sign(static_cast<long long>(dates::toDayNumber(dateOf(key, a))) -
                        dates::toDayNumber(dateOf(key, b)));
        case FID_ALLOW:
            return compareFloat(a.allow, b.allow);
        case FID_COMPLETED:
            return compareFloat(a.completed, b.completed);
        case FID_REMAINING: {
            float ra = remaining(a), rb = remaining(b);
            if (ra == 0.0f || rb == 0.0f) return zeroLast(ra == 0.0f, rb == 0.0f);
            return compareFloat(ra, rb);
        }
        case FID_PRIORITY:
            if (a.number == 0 || b.number == 0) return zeroLast(a.number == 0, b.number == 0);
            return sign(a.number - b.number);
        case FID_DESCRIPTION:
            return compareText(a.description, b.description);
        case FID_ASSIGNED:
            return compareText(a.assignedTo, b.assignedTo);
        case FID_DONE:
            return int(a.done()) - int(b.done());
        default:  // FID_CRITPATH and anything else
            return 0;
    }
}

SortedRun sortTaskList(Task* first, int n) {
    SortedRun result;
    if (!first || n <= 0) return result;
    try {
        RunSorter sorter(first, n);
        // Every allocation is made before the first link is touched.
        const auto [head, last] = sorter.sortAndLink();
        result.first = head;
        result.last = last;
        result.done = true;
    } catch (const std::bad_alloc&) {
        dialog::msgBox(outOfMemoryText);
        result.first = first;
    }
    return result;
}

bool sortWholeList() {
    SortedRun run = sortTaskList(taskList.head, taskList.count);
    if (!run.done) return false;
    core::adoptList(run.first, run.last, taskList.count);
    return true;
}

void renumberPriorities(int16_t priority[sortKeyCount], int key) {
    int wanted = priority[key];
    // The other keys in use, in their present order, to be closed up to 1, 2, 3 ...
    int others[sortKeyCount];
    int count = 0;
    for (int k = 0; k < sortKeyCount; ++k) {
        if (k != key && priority[k] > 0) others[count++] = k;
    }
    std::stable_sort(others, others + count,
                     [priority](int a, int b) { return priority[a] < priority[b]; });
    if (wanted > count + 1) wanted = count + 1;
    for (int k = 0; k < sortKeyCount; ++k)
        priority[k] = 0;
    int place = 1;
    for (int i = 0; i < count; ++i) {
        if (place == wanted) ++place;
        priority[others[i]] = int16_t(place++);
    }
    if (wanted > 0) priority[key] = int16_t(wanted);
}

}  // namespace sort
