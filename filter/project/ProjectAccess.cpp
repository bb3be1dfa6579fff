// The project file operations of the import control (members of ImportControl).
#include <mutex>

#include "filter/reader/ImportControl.h"
#include "ProjectLoadStatus.h"

// A running import fills the same drawing, so the load is turned away as Busy before the buffer is
// touched.
ProjectLoadStatus ImportControl::LoadProject(uint8_t* buffer, uint32_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (State() == Running) {
        ProjectLoadStatus busy;
        busy.result = ProjectLoadStatus::Busy;
        return busy;
    }
    return domain_.LoadProject(buffer, length);
}

// A result of 0 can mean a running import as well as a failed save.
uint32_t ImportControl::SaveProject()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return State() == Running ? 0 : domain_.SaveProject();
}

// Returns 0 and leaves the buffer alone while an import runs.
uint32_t ImportControl::FillProjectBuffer(uint8_t* buffer, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return State() == Running ? 0 : domain_.FillProjectBuffer(buffer, size);
}
