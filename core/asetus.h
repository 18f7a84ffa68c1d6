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
        for (const auto &o : observers)
            o.f(m_value);
    }

    // Runs f after every change. The number it returns takes f away again
    // (removeObserver), for views that live shorter than the store.
    int onChange(std::function<void(const T &)> f)
    {
        m_observers.push_back({++m_nextId, std::move(f)});
        return m_nextId;
    }
    void removeObserver(int id)
    {
        std::erase_if(m_observers, [id](const Observer &o) { return o.id == id; });
    }

private:
    struct Observer {
        int id;
        std::function<void(const T &)> f;
    };
    T m_value;
    std::vector<Observer> m_observers;
    int m_nextId = 0;
};

using BoolAsetus = Asetus<bool>;
using TextAsetus = Asetus<QString>;
using IntAsetus = Asetus<int>;
