#include "common/secondtick.h"

#include <QTimer>
#include <algorithm>
#include <vector>

// The shared timer of one thread and its tickers, kept in rank order.
class SecondBeat {
public:
    SecondBeat()
    {
        m_timer.setInterval(1000);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }

    static SecondBeat &current()
    {
        // Never destroyed: tickers of objects that outlive the event loop may still stop.
        thread_local SecondBeat *beat = new SecondBeat;
        return *beat;
    }

    void add(SecondTicker *ticker)
    {
        const auto at = std::upper_bound(
            m_tickers.begin(), m_tickers.end(), ticker,
            [](const SecondTicker *a, const SecondTicker *b) { return a->rank() < b->rank(); });
        m_tickers.insert(at, ticker);
    }
    void remove(SecondTicker *ticker)
    {
        m_tickers.erase(std::remove(m_tickers.begin(), m_tickers.end(), ticker), m_tickers.end());
    }
    void started()
    {
        m_timer.start(); // restarted: the new ticker's first second is a whole one
    }
    void stopped()
    {
        const bool any = std::any_of(m_tickers.begin(), m_tickers.end(),
                                     [](const SecondTicker *t) { return t->isActive(); });
        if (!any)
            m_timer.stop();
    }
    long long beats() const { return m_beats; }
    void setInterval(int ms) { m_timer.setInterval(ms); }
    bool beating() const { return m_timer.isActive(); }

private:
    void beat()
    {
        ++m_beats;
        // A tick may stop, start or destroy tickers (a lost line ends the meter); each one is
        // looked up again before it runs, and one started during this beat waits for the next.
        const std::vector<SecondTicker *> due = m_tickers;
        std::vector<SecondTicker *> active;
        for (SecondTicker *t : due)
            if (t->isActive())
                active.push_back(t);
        for (SecondTicker *t : active) {
            if (std::find(m_tickers.begin(), m_tickers.end(), t) != m_tickers.end() &&
                t->isActive())
                t->beat();
        }
    }

    QTimer m_timer;
    std::vector<SecondTicker *> m_tickers;
    long long m_beats = 0;
};

SecondTicker::SecondTicker(Rank rank, std::function<void()> tick, int everySeconds)
    : m_beat(&SecondBeat::current()), m_rank(rank), m_tick(std::move(tick)),
      m_every(std::max(1, everySeconds))
{
    m_beat->add(this);
}

SecondTicker::~SecondTicker()
{
    m_beat->remove(this);
    if (m_active)
        m_beat->stopped();
}

void SecondTicker::start()
{
    m_active = true;
    m_count = 0;
    m_beat->started();
}

void SecondTicker::stop()
{
    if (!m_active)
        return;
    m_active = false;
    m_beat->stopped();
}

void SecondTicker::beat()
{
    if (++m_count < m_every)
        return;
    m_count = 0;
    if (m_tick)
        m_tick();
}

long long SecondTicker::beats()
{
    return SecondBeat::current().beats();
}

bool SecondTicker::beating()
{
    return SecondBeat::current().beating();
}

void SecondTicker::setBeatMs(int ms)
{
    SecondBeat::current().setInterval(ms);
}
