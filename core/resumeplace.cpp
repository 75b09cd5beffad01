/*
 * Tracks the frame a movie shows and whether it falls far enough from both ends to be kept or
 * resumed.
 */
#include "core/resumeplace.h"

#include <cmath>

namespace {

// A header without a rate counts its edges at Flash's old default.
constexpr double FallbackFrameRate = 12;

} // namespace

void ResumePlace::reset()
{
    *this = ResumePlace();
}

void ResumePlace::setTimeline(bool seekable, int totalFrames, double frameRate)
{
    // A timeline with no frames is treated as not seekable.
    m_seekable = seekable && totalFrames > 0;
    m_totalFrames = totalFrames;
    m_frameRate = frameRate;
    m_frame = 1;
    m_resuming = false;
    m_ended = false;
}

void ResumePlace::setFrame(int frame)
{
    // While resuming, reports from the edge frames are ignored; the first middle frame ends
    // resuming.
    if (m_resuming && !inMiddle(frame))
        return;
    m_resuming = false;
    m_frame = frame;
}

void ResumePlace::resumeAt(int frame)
{
    m_frame = frame;
    m_resuming = true;
}

void ResumePlace::startOver()
{
    m_frame = 1;
    m_resuming = false;
}

void ResumePlace::reachedEnd()
{
    m_ended = true;
}

bool ResumePlace::known() const
{
    return m_seekable;
}

bool ResumePlace::inMiddle(int frame) const
{
    const double rate = m_frameRate > 0 ? m_frameRate : FallbackFrameRate;
    // At 12 frames a second the edge is ceil(5 * 12) = 60, so the middle runs from frame 61 to
    // total - 60; a rate of 0 falls back to 12.
    const int edge = int(std::ceil(EdgeSeconds * rate));
    return frame > edge && frame <= m_totalFrames - edge;
}

std::optional<int> ResumePlace::frameToKeep() const
{
    if (!m_seekable || m_ended || !inMiddle(m_frame))
        return std::nullopt;
    return m_frame;
}

std::optional<int> ResumePlace::resumeFrom(std::optional<int> kept) const
{
    if (!m_seekable || !kept || !inMiddle(*kept))
        return std::nullopt;
    return kept;
}
