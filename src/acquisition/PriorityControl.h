#pragma once

// Raises the calling thread for timed collection and lowers it again. Never a
// real-time class: an elevated normal priority (the Qt thread priority and, as
// far as the process may, a lower niceness). Tests put a recording control in
// its place.
class PriorityControl
{
public:
    virtual ~PriorityControl() = default;

    virtual void raise() = 0;
    virtual void restore() = 0;

    // Raises on construction and restores on every way out of the scope.
    class Elevation
    {
    public:
        explicit Elevation(PriorityControl *control) : control(control) { control->raise(); }
        ~Elevation() { release(); }
        // Restores now (an early exit that must report after the priority is back).
        void release()
        {
            if (control)
                control->restore();
            control = nullptr;
        }
        Elevation(const Elevation &) = delete;
        Elevation &operator=(const Elevation &) = delete;

    private:
        PriorityControl *control;
    };

    // The program's control: QThread priority and setpriority on the calling thread.
    static PriorityControl *system();
};
