#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace tapbill {

// A value, or the message that says why there is none. Rules return it wherever bad parameters must
// reach the operator as a message instead of turning into a wrong date or amount.
template <typename T>
class Checked
{
public:
    Checked(T value) : m_value(std::move(value)) {} // NOLINT: a value converts implicitly
    static Checked failure(QString message)
    {
        Checked c;
        c.m_error = std::move(message);
        return c;
    }

    bool isOk() const { return m_value.has_value(); }
    explicit operator bool() const { return isOk(); }
    const T &value() const
    {
        Q_ASSERT(isOk());
        return *m_value;
    }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }
    // The message for the operator; empty when there is a value.
    const QString &error() const { return m_error; }

private:
    Checked() = default;
    std::optional<T> m_value;
    QString m_error;
};

} // namespace tapbill
