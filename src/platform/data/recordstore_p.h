#pragma once

// Internal to the data layer: the rows of a data set, column by column, in compact typed arrays.
// A cell is 8 bytes (numbers, money, dates), 1 byte (flags) or a 4-byte reference into a shared text
// pool (texts), so 200,000 rows of 40 columns fit in well under 300 MB and sorting compares plain
// numbers. Nulls are kept as sentinel values.

#include "platform/data/field.h"

#include <QString>
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tapbill::store {

// Where the big blocks of one store come from. They are carved from 2 MB regions that the system may
// back with huge pages, so filling 200,000 rows costs a few hundred page faults instead of tens of
// thousands. Blocks are never given back one by one: the arena frees everything when the store goes.
class Arena
{
public:
    static constexpr size_t RegionSize = size_t(2) << 20;

    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        for (void *r : m_regions)
            std::free(r);
    }

    // `bytes` at most RegionSize.
    void *allocate(size_t bytes)
    {
        bytes = (bytes + 63) & ~size_t(63);
        if (m_regions.empty() || m_used + bytes > RegionSize) {
            void *region = std::aligned_alloc(RegionSize, RegionSize);
            if (!region)
                throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
            madvise(region, RegionSize, MADV_HUGEPAGE);
#endif
            m_regions.push_back(region);
            m_used = 0;
        }
        void *p = static_cast<char *>(m_regions.back()) + m_used;
        m_used += bytes;
        return p;
    }

private:
    std::vector<void *> m_regions;
    size_t m_used = 0;
};

// Texts in chunks of 16-bit units, each prefixed with its length; a text whose characters all fit in
// one byte (codes, numbers, Latin text) is kept one byte per character. A reference is
// chunk << 15 | offset. The first chunk grows from small; later chunks are full-size blocks of the
// arena and never move.
class StringPool
{
public:
    static constexpr uint32_t Null = 0xFFFFFFFFu;
    static constexpr uint32_t Empty = 0xFFFFFFFEu;

    explicit StringPool(Arena *arena = nullptr)
        : m_arena(arena)
    {
    }
    StringPool(const StringPool &) = delete;
    StringPool &operator=(const StringPool &) = delete;

    // Copies another pool's texts at the same references.
    void copyFrom(const StringPool &other)
    {
        m_first = other.m_first;
        m_chunks.clear();
        m_lastRef = other.m_lastRef;
        m_bigOpen = other.m_bigOpen;
        for (size_t i = 0; i < other.m_chunks.size(); ++i) {
            const Chunk &src = other.m_chunks[i];
            Chunk c;
            c.capacity = src.capacity;
            c.used = src.used;
            if (i == 0 && src.data == other.m_first.data()) {
                c.data = m_first.data(); // the small first chunk, copied with m_first
            } else if (src.owned) {
                c.data = static_cast<char16_t *>(std::malloc(src.capacity * sizeof(char16_t)));
                if (!c.data)
                    throw std::bad_alloc();
                c.owned = true;
                std::memcpy(c.data, src.data, src.used * sizeof(char16_t));
            } else {
                c.data = static_cast<char16_t *>(m_arena->allocate(src.capacity * sizeof(char16_t)));
                std::memcpy(c.data, src.data, src.used * sizeof(char16_t));
            }
            m_chunks.push_back(c);
        }
    }

    ~StringPool()
    {
        for (Chunk &c : m_chunks) {
            if (c.owned)
                std::free(c.data);
        }
    }

    uint32_t add(QStringView s)
    {
        const size_t n = size_t(s.size());
        if (n == 0)
            return Empty;
        const size_t header = n <= ShortMax ? 1 : 2;
        const size_t wide = header + n;
        char16_t *dst = reserve(wide);
        const uint32_t ref = m_lastRef;
        const char16_t *src = s.utf16();
        // Optimistically one byte per character; the first wide character falls back to UTF-16.
        auto *bytes = reinterpret_cast<unsigned char *>(dst + header);
        bool narrow = true;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint64_t four;
            std::memcpy(&four, src + i, 8);
            if (four & 0xFF00FF00FF00FF00ull) {
                narrow = false;
                break;
            }
            bytes[i] = static_cast<unsigned char>(four);
            bytes[i + 1] = static_cast<unsigned char>(four >> 16);
            bytes[i + 2] = static_cast<unsigned char>(four >> 32);
            bytes[i + 3] = static_cast<unsigned char>(four >> 48);
        }
        for (; narrow && i < n; ++i) {
            if (src[i] >= 0x100)
                narrow = false;
            else
                bytes[i] = static_cast<unsigned char>(src[i]);
        }
        if (!narrow)
            std::memcpy(dst + header, src, n * sizeof(char16_t));
        const char16_t flag = narrow ? NarrowFlag : 0;
        if (header == 1) {
            dst[0] = char16_t(flag | n);
        } else {
            dst[0] = char16_t(LongFlag | flag | ((n >> 16) & LengthMask));
            dst[1] = char16_t(n & 0xFFFF);
        }
        commit(narrow ? header + (n + 1) / 2 : wide);
        return ref;
    }

    // The text without copying: Latin-1 or UTF-16 as it was stored.
    QAnyStringView view(uint32_t ref) const
    {
        if (ref >= Empty)
            return {};
        const char16_t *p = m_chunks[ref >> OffsetBits].data + (ref & OffsetMask);
        const char16_t h = p[0];
        qsizetype n = h & LengthMask;
        const char16_t *body = p + 1;
        if (h & LongFlag) {
            n = (n << 16) | p[1];
            body = p + 2;
        }
        if (h & NarrowFlag)
            return QLatin1StringView(reinterpret_cast<const char *>(body), n);
        return QStringView(body, n);
    }

    QString string(uint32_t ref) const
    {
        if (ref == Null)
            return {};
        if (ref == Empty)
            return QStringLiteral("");
        return view(ref).toString();
    }

private:
    static constexpr int OffsetBits = 15;
    static constexpr size_t ChunkSize = size_t(1) << OffsetBits; // 32K units, 64 KB
    static constexpr uint32_t OffsetMask = (1u << OffsetBits) - 1;
    static constexpr char16_t LongFlag = 0x8000;
    static constexpr char16_t NarrowFlag = 0x4000;
    static constexpr char16_t LengthMask = 0x3FFF;
    static constexpr size_t ShortMax = LengthMask;

    struct Chunk
    {
        char16_t *data = nullptr;
        size_t used = 0;
        size_t capacity = 0;
        bool owned = false; // malloc'd (a long text), not from the arena
    };

    // Room for `units` at the end; sets m_lastRef. commit() then takes what was used.
    char16_t *reserve(size_t units)
    {
        if (units > ChunkSize) {
            Chunk c;
            c.capacity = units;
            c.data = static_cast<char16_t *>(std::malloc(units * sizeof(char16_t)));
            if (!c.data)
                throw std::bad_alloc();
            c.owned = true;
            m_chunks.push_back(c);
            m_lastRef = uint32_t((m_chunks.size() - 1) << OffsetBits);
            m_bigOpen = true;
            return c.data;
        }
        if (m_chunks.empty()) {
            m_first.resize(std::max<size_t>(256, units));
            m_chunks.push_back({m_first.data(), 0, m_first.size(), false});
        }
        Chunk *c = &m_chunks.back();
        if (m_bigOpen || c->used + units > c->capacity) {
            if (m_chunks.size() == 1 && c->data == m_first.data() && !m_bigOpen && m_first.size() < ChunkSize) {
                // The first chunk grows until it is full-size; its references do not change.
                m_first.resize(std::min(ChunkSize, std::max(m_first.size() * 2, c->used + units)));
                c->data = m_first.data();
                c->capacity = m_first.size();
            } else {
                Chunk fresh;
                fresh.capacity = ChunkSize;
                fresh.data = static_cast<char16_t *>(m_arena->allocate(ChunkSize * sizeof(char16_t)));
                m_chunks.push_back(fresh);
                c = &m_chunks.back();
                m_bigOpen = false;
            }
        }
        m_lastRef = uint32_t(((m_chunks.size() - 1) << OffsetBits) | c->used);
        return c->data + c->used;
    }

    void commit(size_t units)
    {
        Chunk &c = m_chunks.back();
        if (c.owned)
            c.used = c.capacity; // a long text fills its own chunk
        else
            c.used += units;
    }

    Arena *m_arena;
    std::vector<char16_t> m_first;
    std::vector<Chunk> m_chunks;
    uint32_t m_lastRef = 0;
    bool m_bigOpen = false;
};

// A growing array: the first 8192 values in one buffer that grows from small (a short list stays
// small), the rest in blocks of 8192 from the arena that never move, so filling a column of unknown
// length costs no copies.
template <typename T>
class Chunked
{
public:
    explicit Chunked(Arena *arena = nullptr)
        : m_arena(arena)
    {
    }
    Chunked(const Chunked &) = delete;
    Chunked &operator=(const Chunked &) = delete;
    Chunked(Chunked &&) = default;
    Chunked &operator=(Chunked &&) = default;

    void setArena(Arena *arena) { m_arena = arena; }

    void copyFrom(const Chunked &o)
    {
        m_first = o.m_first;
        m_blocks.clear();
        m_size = o.m_size;
        m_blocks.push_back(m_first.data());
        for (size_t b = 1; b < o.m_blocks.size(); ++b) {
            T *block = static_cast<T *>(m_arena->allocate(BlockSize * sizeof(T)));
            const size_t count = std::min(BlockSize, m_size - b * BlockSize);
            std::copy(o.m_blocks[b], o.m_blocks[b] + count, block);
            m_blocks.push_back(block);
        }
        if (o.m_blocks.empty())
            m_blocks.clear();
        if (m_blocks.empty()) {
            m_tail = nullptr;
            m_limit = 0;
        } else if (m_blocks.size() == 1) {
            m_tail = m_blocks[0];
            m_limit = m_first.size();
        } else {
            m_tail = m_blocks.back();
            m_limit = m_blocks.size() * BlockSize;
        }
    }

    void push_back(T v)
    {
        if (m_size >= m_limit) [[unlikely]]
            grow();
        m_tail[m_size & Mask] = v;
        ++m_size;
    }
    void pop_back()
    {
        --m_size;
        m_limit = 0; // the next push_back finds its block again
    }
    size_t size() const { return m_size; }
    void reserve(size_t) {}
    T &operator[](size_t i) { return m_blocks[i >> Bits][i & Mask]; }
    const T &operator[](size_t i) const { return m_blocks[i >> Bits][i & Mask]; }

private:
    static constexpr size_t Bits = 13;
    static constexpr size_t BlockSize = size_t(1) << Bits;
    static constexpr size_t Mask = BlockSize - 1;
    // Makes room for index m_size: the first buffer doubles up to a block, then whole blocks follow.
    Q_NEVER_INLINE void grow()
    {
        const size_t b = m_size >> Bits;
        if (b == 0) {
            if (m_size >= m_first.size()) {
                m_first.resize(std::min(BlockSize, std::max<size_t>(16, m_first.size() * 2)));
                if (m_blocks.empty())
                    m_blocks.push_back(m_first.data());
                else
                    m_blocks[0] = m_first.data();
            }
            m_tail = m_first.data();
            m_limit = m_first.size();
            return;
        }
        if (b >= m_blocks.size())
            m_blocks.push_back(static_cast<T *>(m_arena->allocate(BlockSize * sizeof(T))));
        m_tail = m_blocks[b];
        m_limit = (b + 1) * BlockSize;
    }

    Arena *m_arena;
    std::vector<T> m_first;
    std::vector<T *> m_blocks;
    size_t m_size = 0;
    size_t m_limit = 0; // m_size may grow up to here without grow()
    T *m_tail = nullptr; // the block that index m_size falls in
};

enum class Storage : uint8_t { Int64, Float64, Text, Flag };

inline Storage storageFor(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Money:
    case FieldType::Date:
    case FieldType::DateTime:
        return Storage::Int64;
    case FieldType::Float:
        return Storage::Float64;
    case FieldType::Boolean:
        return Storage::Flag;
    case FieldType::String:
    case FieldType::Unknown:
        return Storage::Text;
    }
    return Storage::Text;
}

constexpr int64_t NullInt = std::numeric_limits<int64_t>::min();
constexpr int8_t NullFlag = -1;
constexpr uint64_t NullFloatBits = 0x7FF8DEADBEEF0001ull; // a quiet NaN no computation produces

inline double nullFloat()
{
    double d;
    std::memcpy(&d, &NullFloatBits, sizeof d);
    return d;
}

inline bool isNullFloat(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits == NullFloatBits;
}

// Date-times are kept as milliseconds from the Julian day 0, in local wall-clock time, the way the
// database stores them (no time zone).
constexpr int64_t MsPerDay = 86400000;

struct Column
{
    explicit Column(Arena *arena = nullptr)
        : ints(arena)
        , floats(arena)
        , texts(arena)
        , flags(arena)
    {
    }

    FieldType type = FieldType::String;
    Storage storage = Storage::Text;
    Chunked<int64_t> ints;
    Chunked<double> floats;
    Chunked<uint32_t> texts;
    Chunked<int8_t> flags;

    Column(Column &&) = default;
    Column &operator=(Column &&) = default;

    void setArena(Arena *arena)
    {
        ints.setArena(arena);
        floats.setArena(arena);
        texts.setArena(arena);
        flags.setArena(arena);
    }

    void copyFrom(const Column &o)
    {
        type = o.type;
        storage = o.storage;
        ints.copyFrom(o.ints);
        floats.copyFrom(o.floats);
        texts.copyFrom(o.texts);
        flags.copyFrom(o.flags);
    }

    void reserve(size_t n)
    {
        switch (storage) {
        case Storage::Int64: ints.reserve(n); break;
        case Storage::Float64: floats.reserve(n); break;
        case Storage::Text: texts.reserve(n); break;
        case Storage::Flag: flags.reserve(n); break;
        }
    }
    void appendNull()
    {
        switch (storage) {
        case Storage::Int64: ints.push_back(NullInt); break;
        case Storage::Float64: floats.push_back(nullFloat()); break;
        case Storage::Text: texts.push_back(StringPool::Null); break;
        case Storage::Flag: flags.push_back(NullFlag); break;
        }
    }
    void popBack()
    {
        switch (storage) {
        case Storage::Int64: ints.pop_back(); break;
        case Storage::Float64: floats.pop_back(); break;
        case Storage::Text: texts.pop_back(); break;
        case Storage::Flag: flags.pop_back(); break;
        }
    }
    bool isNull(int row) const
    {
        switch (storage) {
        case Storage::Int64: return ints[size_t(row)] == NullInt;
        case Storage::Float64: return isNullFloat(floats[size_t(row)]);
        case Storage::Text: return texts[size_t(row)] == StringPool::Null;
        case Storage::Flag: return flags[size_t(row)] == NullFlag;
        }
        return true;
    }
};

class RecordStore
{
public:
    // The arena comes first: everything below allocates from it.
    std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    std::vector<Column> columns;
    StringPool pool{arena.get()};
    int rows = 0;

    RecordStore() = default;
    RecordStore(const RecordStore &o)
    {
        columns.resize(o.columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            columns[i].setArena(arena.get());
            columns[i].copyFrom(o.columns[i]);
        }
        pool.copyFrom(o.pool);
        rows = o.rows;
    }
    RecordStore &operator=(const RecordStore &) = delete;

    void setColumns(const std::vector<FieldType> &types)
    {
        columns.clear();
        columns.resize(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
            columns[i].setArena(arena.get());
            columns[i].type = types[i];
            columns[i].storage = storageFor(types[i]);
        }
        rows = 0;
    }

    int appendNullRow()
    {
        for (Column &c : columns)
            c.appendNull();
        return rows++;
    }

    void popRow()
    {
        for (Column &c : columns)
            c.popBack();
        --rows;
    }

    QAnyStringView text(int column, int row) const { return pool.view(columns[size_t(column)].texts[size_t(row)]); }

    // The canonical QVariant of a cell (see FieldType).
    QVariant get(int column, int row) const
    {
        const Column &c = columns[size_t(column)];
        switch (c.storage) {
        case Storage::Text: {
            const uint32_t ref = c.texts[size_t(row)];
            if (ref == StringPool::Null)
                return {};
            return pool.string(ref);
        }
        case Storage::Flag: {
            const int8_t f = c.flags[size_t(row)];
            if (f == NullFlag)
                return {};
            return bool(f);
        }
        case Storage::Float64: {
            const double d = c.floats[size_t(row)];
            if (isNullFloat(d))
                return {};
            return d;
        }
        case Storage::Int64: {
            const int64_t v = c.ints[size_t(row)];
            if (v == NullInt)
                return {};
            switch (c.type) {
            case FieldType::Integer: return int(v);
            case FieldType::Money: return QVariant::fromValue(Money::fromRaw(v));
            case FieldType::Date: return QDate::fromJulianDay(v);
            case FieldType::DateTime:
                return QDateTime(QDate::fromJulianDay(v / MsPerDay), QTime::fromMSecsSinceStartOfDay(int(v % MsPerDay)));
            default: return qlonglong(v);
            }
        }
        }
        return {};
    }

    // Stores a canonical value (already converted to the column's type).
    void set(int column, int row, const QVariant &value)
    {
        Column &c = columns[size_t(column)];
        const bool null = !value.isValid() || value.isNull();
        switch (c.storage) {
        case Storage::Text: {
            // A null QString is a null text, as the database gives it back.
            const QString s = null ? QString() : value.toString();
            c.texts[size_t(row)] = s.isNull() ? StringPool::Null : pool.add(s);
            return;
        }
        case Storage::Flag:
            c.flags[size_t(row)] = null ? NullFlag : int8_t(value.toBool() ? 1 : 0);
            return;
        case Storage::Float64:
            c.floats[size_t(row)] = null ? nullFloat() : value.toDouble();
            return;
        case Storage::Int64:
            c.ints[size_t(row)] = null ? NullInt : toInt64(c.type, value);
            return;
        }
    }

    static int64_t toInt64(FieldType type, const QVariant &value)
    {
        switch (type) {
        case FieldType::Money: return value.value<Money>().raw();
        case FieldType::Date: return value.toDate().toJulianDay();
        case FieldType::DateTime: {
            const QDateTime dt = value.toDateTime();
            return dt.date().toJulianDay() * MsPerDay + dt.time().msecsSinceStartOfDay();
        }
        default: return value.toLongLong();
        }
    }
};

} // namespace tapbill::store
