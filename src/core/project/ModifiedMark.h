#pragma once

#include <functional>

// Whether a project has unsaved changes: a bool to read and assign, which
// tells a listener (the window's title) each time it turns.
class ModifiedMark
{
public:
    ModifiedMark &operator=(bool modified)
    {
        if (modified == m_modified)
            return *this;
        m_modified = modified;
        if (changed)
            changed(modified);
        return *this;
    }
    operator bool() const { return m_modified; }

    std::function<void(bool)> changed;

private:
    bool m_modified = false;
};
