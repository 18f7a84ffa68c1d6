#pragma once
// The value of one control of the settings dialog, held without the control.
// set() behaves like the user's click or typing: observers run only when the
// value changes, so the dialog view and the effects of a change stay in step.
#include <QString>
#include <functional>
#include <vector>

template <class T>
class Asetus {
public:
    explicit Asetus(T initial = T{}) : m_value(std::move(initial)) {}
    Asetus(const Asetus &) = delete;
    Asetus &operator=(const Asetus &) = delete;

    const T &operator()() const { return m_value; }
    const T &value() const { return m_value; }

    void set(const T &value)
    {
        if (value == m_value)
            return;
        m_value = value;
        // Copy first: an observer may add observers.
        const auto observers = m_observers;
        for (const auto &f : observers)
            f(m_value);
    }

    // Runs f after every change; returns nothing to disconnect, as the
    // settings and their observers live for the whole run.
    void onChange(std::function<void(const T &)> f) { m_observers.push_back(std::move(f)); }

private:
    T m_value;
    std::vector<std::function<void(const T &)>> m_observers;
};

using BoolAsetus = Asetus<bool>;
using TextAsetus = Asetus<QString>;
using IntAsetus = Asetus<int>;
