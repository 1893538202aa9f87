#pragma once

// Internal to the data layer: the rows of a data set, column by column, in compact typed arrays.
// A cell is 8 bytes (numbers, money, dates), 1 byte (flags) or a 4-byte reference into a shared text
// pool (texts), so 200,000 rows of 40 columns fit in well under 300 MB and sorting compares plain
// numbers. Nulls are kept as sentinel values.

#include "platform/data/field.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace tapbill::store {

// Texts in chunks of UTF-16, each prefixed with its length; a reference is chunk << 15 | offset.
// Chunks never move, so appending never copies what is there.
class StringPool
{
public:
    static constexpr uint32_t Null = 0xFFFFFFFFu;
    static constexpr uint32_t Empty = 0xFFFFFFFEu;

    StringPool() = default;
    StringPool(const StringPool &other) { *this = other; }
    StringPool &operator=(const StringPool &other)
    {
        if (this == &other)
            return *this;
        m_chunks.clear();
        m_chunks.reserve(other.m_chunks.size());
        // Same chunks at the same positions, so every reference stays valid; full chunks are copied
        // at the length they use.
        for (size_t i = 0; i < other.m_chunks.size(); ++i) {
            const Chunk &src = other.m_chunks[i];
            Chunk c;
            c.capacity = i + 1 == other.m_chunks.size() ? src.capacity : src.used;
            c.used = src.used;
            c.data = std::make_unique<char16_t[]>(std::max<size_t>(c.capacity, 1));
            std::memcpy(c.data.get(), src.data.get(), src.used * sizeof(char16_t));
            m_chunks.push_back(std::move(c));
        }
        return *this;
    }

    uint32_t add(QStringView s)
    {
        const size_t n = size_t(s.size());
        if (n == 0)
            return Empty;
        const size_t header = n < 0x8000 ? 1 : 2;
        const size_t need = header + n;
        if (need > ChunkSize) {
            // A long text gets a chunk of its own, full at once.
            Chunk c;
            c.capacity = c.used = need;
            c.data = std::make_unique<char16_t[]>(need);
            write(c.data.get(), s, header);
            m_chunks.push_back(std::move(c));
            return uint32_t((m_chunks.size() - 1) << OffsetBits);
        }
        if (m_chunks.empty() || m_chunks.back().used + need > m_chunks.back().capacity) {
            Chunk c;
            c.capacity = ChunkSize;
            c.data = std::make_unique<char16_t[]>(ChunkSize);
            m_chunks.push_back(std::move(c));
        }
        Chunk &c = m_chunks.back();
        const uint32_t ref = uint32_t(((m_chunks.size() - 1) << OffsetBits) | c.used);
        write(c.data.get() + c.used, s, header);
        c.used += need;
        return ref;
    }

    QStringView view(uint32_t ref) const
    {
        if (ref >= Empty)
            return {};
        const char16_t *p = m_chunks[ref >> OffsetBits].data.get() + (ref & OffsetMask);
        qsizetype n = p[0];
        if (n & 0x8000) {
            n = (qsizetype(n & 0x7FFF) << 16) | p[1];
            return QStringView(p + 2, n);
        }
        return QStringView(p + 1, n);
    }

private:
    static constexpr int OffsetBits = 15;
    static constexpr size_t ChunkSize = size_t(1) << OffsetBits; // 32K characters, 64 KB
    static constexpr uint32_t OffsetMask = (1u << OffsetBits) - 1;

    struct Chunk
    {
        std::unique_ptr<char16_t[]> data;
        size_t used = 0;
        size_t capacity = 0;
    };

    static void write(char16_t *dst, QStringView s, size_t header)
    {
        const size_t n = size_t(s.size());
        if (header == 1) {
            dst[0] = char16_t(n);
        } else {
            dst[0] = char16_t(0x8000 | ((n >> 16) & 0x7FFF));
            dst[1] = char16_t(n & 0xFFFF);
        }
        std::memcpy(dst + header, s.utf16(), n * sizeof(char16_t));
    }

    std::vector<Chunk> m_chunks;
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
    FieldType type = FieldType::String;
    Storage storage = Storage::Text;
    std::vector<int64_t> ints;
    std::vector<double> floats;
    std::vector<uint32_t> texts;
    std::vector<int8_t> flags;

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
    std::vector<Column> columns;
    StringPool pool;
    int rows = 0;

    void setColumns(const std::vector<FieldType> &types)
    {
        columns.clear();
        columns.resize(types.size());
        for (size_t i = 0; i < types.size(); ++i) {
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

    QStringView text(int column, int row) const { return pool.view(columns[size_t(column)].texts[size_t(row)]); }

    // The canonical QVariant of a cell (see FieldType).
    QVariant get(int column, int row) const
    {
        const Column &c = columns[size_t(column)];
        switch (c.storage) {
        case Storage::Text: {
            const uint32_t ref = c.texts[size_t(row)];
            if (ref == StringPool::Null)
                return {};
            return pool.view(ref).toString();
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
        case Storage::Text:
            c.texts[size_t(row)] = null ? StringPool::Null : pool.add(value.toString());
            return;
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
