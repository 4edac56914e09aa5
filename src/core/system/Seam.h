#pragma once

// A replaceable implementation of Interface for the whole process, such as the
// user interface or the clock. The fallback (a silent or system object) serves
// until another is installed; the window, the console program and the tests
// install their own. Constant-initialised, so it is usable before main().
template <class Interface> class Seam
{
public:
    constexpr explicit Seam(Interface &fallback) : m_fallback(&fallback), m_installed(&fallback) {}

    Interface &current() const { return *m_installed; }
    // Installs impl (not owned); nullptr restores the fallback. Returns the
    // implementation installed before, to be put back later.
    Interface *install(Interface *impl)
    {
        Interface *previous = m_installed;
        m_installed = impl ? impl : m_fallback;
        return previous;
    }

private:
    Interface *m_fallback;
    Interface *m_installed;
};

// Installs an implementation through install (one of the Install... functions)
// for the lifetime of a scope and puts the previous one back at its end.
template <class Interface, Interface *(*install)(Interface *)> class ScopedInstall
{
public:
    explicit ScopedInstall(Interface &impl) : m_previous(install(&impl)) {}
    ~ScopedInstall() { install(m_previous); }
    ScopedInstall(const ScopedInstall &) = delete;
    ScopedInstall &operator=(const ScopedInstall &) = delete;

private:
    Interface *m_previous;
};
