// The comparison of tasks by one key and the outline-keeping sort: every master is one unit with
// its sub-tasks, the units of each level are ordered by the keys in priority order, and every
// master's sub-tasks are sorted among themselves in turn.
#include "sort/sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstring>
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

uint32_t numberKey(int key, const Task& t) {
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
            return uint32_t(dates::toDayNumber(dateOf(key, t))) ^ 0x80000000u;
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

// The byte of a prefix that radixSort takes as its digit d, the last byte first.
unsigned prefixByte(const TextRecord& r, int d) {
    return unsigned(d < 8 ? r.low >> (8 * d) : r.high >> (8 * (d - 8))) & 0xFF;
}

// The bytes of a key, lowest first (0 to 15), in which some items differ; diff holds the bits in
// which some item differs from the first.
struct Digits {
    int count = 0;
    int digit[16];
};

Digits varyingBytes(unsigned __int128 diff) {
    Digits d;
    for (int i = 0; i < 16; ++i)
        if (uint8_t(diff >> (8 * i))) d.digit[d.count++] = i;
    return d;
}

// A stable sort of count items by the bytes that digitOf(item, d) gives, the lowest first: one
// pass over the items counts every digit, then one pass per digit moves them. spare holds count
// items.
template <typename Item, typename DigitOf>
void radixSort(Item* items, Item* spare, size_t count, const Digits& digits, DigitOf digitOf) {
    std::array<std::array<uint32_t, 256>, 16> counts{};
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < digits.count; ++k)
            ++counts[k][digitOf(items[i], digits.digit[k])];
    Item* from = items;
    Item* to = spare;
    for (int k = 0; k < digits.count; ++k) {
        std::array<uint32_t, 256>& start = counts[k];
        const int d = digits.digit[k];
        uint32_t sum = 0;
        for (uint32_t& c : start) {
            const uint32_t here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i)
            to[start[digitOf(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items) std::copy(from, from + count, items);
}

int bitWidth(uint32_t v) {
    return int(std::bit_width(v));
}

// One sort of a run. Each task is read once: its place in the outline and its keys, as numbers
// that order as the keys do (texts by their rank among the run's texts), go into arrays. Every
// group of units is then ordered by one number per unit that holds its keys side by side, each
// in as many bits as its values in this run need, with the unit's place last, so that units
// equal in every key keep their order. Keys that do not fit are compared from the arrays.
class RunSorter {
  public:
    RunSorter(Task* first, int n) : n_(n), before_(first->prev), tasks_(n), unitEnd_(n) {
        for (int depth = 1; keyAtDepth(depth) >= 0; ++depth)
            keys_.push_back(keyAtDepth(depth));
        m_ = int(keys_.size());
        values_.resize(size_t(n) * size_t(m_));
        std::vector<std::vector<TextRecord>> texts(keys_.size());
        for (int d = 0; d < m_; ++d)
            if (isTextKey(keys_[d])) texts[d].reserve(n);
        Task* t = first;
        for (int i = 0; i < n; ++i, t = t->next) {
            tasks_[i] = t;
            for (int d = 0; d < m_; ++d) {
                const int key = keys_[d];
                if (isTextKey(key))
                    texts[d].push_back(textRecord(textOf(key, *t), uint32_t(i)));
                else
                    values_[size_t(i) * m_ + d] = numberKey(key, *t);
            }
        }
        findUnits();
        for (int d = 0; d < m_; ++d) {
            if (isTextKey(keys_[d])) {
                rankTexts(d, texts[d]);
                std::vector<TextRecord>().swap(texts[d]);
            }
        }
        layKeys();
        sortedAt_.resize(n);
    }

    // Orders every group and relinks the run; gives its new first and last task.
    std::pair<Task*, Task*> sortAndLink() {
        if (wide_)
            sortGroups<unsigned __int128>();
        else
            sortGroups<uint64_t>();
        head_ = last_ = nullptr;
        link(0, n_);
        last_->next = nullptr;
        return {head_, last_};
    }

  private:
    // Where each unit ends: a task with sub-tasks takes the following deeper tasks with it.
    void findUnits() {
        std::vector<int> open;
        open.reserve(64);
        for (int i = 0; i < n_; ++i) {
            while (!open.empty() && tasks_[i]->level <= tasks_[open.back()]->level) {
                unitEnd_[open.back()] = i;
                open.pop_back();
            }
            open.push_back(i);
        }
        for (int i : open)
            unitEnd_[i] = n_;
        for (int i = 0; i < n_; ++i)
            if (!tasks_[i]->hasSubtasks()) unitEnd_[i] = i + 1;
    }

    int compareRecords(int key, const TextRecord& a, const TextRecord& b) const {
        if (a.high != b.high) return a.high < b.high ? -1 : 1;
        if (a.low != b.low) return a.low < b.low ? -1 : 1;
        if ((a.lower | b.lower) & longText)
            return compareWholeText(textOf(key, *tasks_[a.index]), textOf(key, *tasks_[b.index]));
        return (a.lower > b.lower) - (a.lower < b.lower);
    }

    // Equal texts share a rank; the ranks order as the texts do. The texts are put in the order
    // of their prefixes, and those that share one in the order of the whole texts.
    void rankTexts(int d, std::vector<TextRecord>& records) {
        const int key = keys_[d];
        std::vector<TextRecord> spare(records.size());
        unsigned __int128 diff = 0;
        for (const TextRecord& r : records)
            diff |=
                (unsigned __int128)((r.high ^ records[0].high)) << 64 | (r.low ^ records[0].low);
        radixSort(records.data(), spare.data(), records.size(), varyingBytes(diff), prefixByte);
        const auto less = [this, key](const TextRecord& a, const TextRecord& b) {
            return compareRecords(key, a, b) < 0;
        };
        for (size_t i = 0; i < records.size();) {
            size_t j = i + 1;
            while (j < records.size() && records[j].high == records[i].high &&
                   records[j].low == records[i].low)
                ++j;
            if (j - i > 1) std::sort(records.begin() + long(i), records.begin() + long(j), less);
            i = j;
        }
        uint32_t rank = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            if (i > 0 && compareRecords(key, records[i - 1], records[i]) != 0) ++rank;
            values_[size_t(records[i].index) * m_ + d] = rank;
        }
    }

    // Each key gets the bits its values between the run's least and greatest need; the place in
    // the run takes the lowest bits. Keys from packed_ on did not fit into 128 bits.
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
            low_[d] = n_ > 0 ? least : 0;
            width_[d] = bitWidth(most - low_[d]);
        }
        placeBits_ = bitWidth(uint32_t(n_ - 1));
        int bits = placeBits_;
        packed_ = 0;
        while (packed_ < m_ && bits + width_[packed_] <= 128)
            bits += width_[packed_++];
        wide_ = bits > 64;
    }

    template <typename Word>
    Word packedKey(int i) const {
        Word word = 0;
        const uint32_t* v = &values_[size_t(i) * m_];
        for (int d = 0; d < packed_; ++d)
            word = (word << width_[d]) | Word(v[d] - low_[d]);
        return (word << placeBits_) | Word(uint32_t(i));
    }

    template <typename Word>
    int placeOf(Word word) const {
        return int(uint32_t(word) & ((1u << placeBits_) - 1));
    }

    // Units whose packed keys are equal are compared by the keys that did not fit, then by their
    // places.
    template <typename Word>
    bool before(Word a, Word b) const {
        if ((a >> placeBits_) != (b >> placeBits_)) return a < b;
        const uint32_t* va = &values_[size_t(placeOf(a)) * m_];
        const uint32_t* vb = &values_[size_t(placeOf(b)) * m_];
        for (int d = packed_; d < m_; ++d)
            if (va[d] != vb[d]) return va[d] < vb[d];
        return a < b;
    }

    template <typename Word>
    void sortGroups() {
        std::vector<Word> scratch(n_);
        std::vector<Word> spare(packed_ == m_ ? n_ : 0);
        // The whole run, then the sub-tasks of every master that has more than one: each task
        // but the only sub-task of a master begins a unit of one of these groups.
        sortGroup<Word>(0, n_, scratch, spare);
        for (int i = 0; i < n_; ++i)
            if (unitEnd_[i] - i > 2) sortGroup<Word>(i + 1, unitEnd_[i], scratch, spare);
    }

    // The units of a group in their new order go to the places of its units in the old order.
    template <typename Word>
    void sortGroup(int begin, int end, std::vector<Word>& scratch, std::vector<Word>& spare) {
        int count = 0;
        for (int i = begin; i < end; i = unitEnd_[i])
            scratch[count++] = packedKey<Word>(i);
        // The units were taken in their old order, which the radix sort keeps for equal keys,
        // as their places do for std::sort.
        if (packed_ == m_ && count > radixMinimum) {
            Word diff = 0;
            for (int k = 0; k < count; ++k)
                diff |= scratch[k] ^ scratch[0];
            radixSort(scratch.data(), spare.data(), size_t(count), varyingBytes(diff >> placeBits_),
                      [this](Word w, int d) { return unsigned(w >> (placeBits_ + 8 * d)) & 0xFF; });
        } else if (packed_ == m_)
            std::sort(scratch.begin(), scratch.begin() + count);
        else
            std::sort(scratch.begin(), scratch.begin() + count,
                      [this](Word a, Word b) { return before(a, b); });
        int k = 0;
        for (int i = begin; i < end; i = unitEnd_[i])
            sortedAt_[i] = placeOf(scratch[k++]);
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
    std::vector<Task*> tasks_;
    std::vector<int> unitEnd_;  // one past the last task of the unit a task begins
    std::vector<int> keys_;     // the keys in priority order
    int m_ = 0;
    std::vector<uint32_t> values_;  // per task, its m_ key values
    std::vector<uint32_t> low_;     // per key, its least value in the run
    std::vector<int> width_;        // and the bits above that it needs
    int placeBits_ = 0;
    int packed_ = 0;  // the keys that fit, from the first
    bool wide_ = false;
    // At the place of a group's k-th unit in the old order, the place of its k-th in the new.
    std::vector<int> sortedAt_;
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
