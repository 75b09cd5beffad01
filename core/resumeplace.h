#pragma once

#include <optional>

// Where a movie with a known timeline was left, and whether that frame is worth coming back to:
// not once the movie reached its end, nor within its first or last few seconds, where starting
// over is what a child expects.
class ResumePlace
{
public:
    // Starting over or finishing is as good as coming back this close to either end.
    static constexpr double EdgeSeconds = 5;

    // A new movie: nothing known yet.
    void reset();
    // The movie's header is read; only a seekable timeline has a place.
    void setTimeline(bool seekable, int totalFrames, double frameRate);
    // The frame the movie reports showing.
    void setFrame(int frame);
    // The movie was sent back to the frame kept for its title. Until it gets there it reports
    // frames of its first seconds, which say nothing of where the title was left.
    void resumeAt(int frame);
    // The family chose frame 1 instead.
    void startOver();
    void reachedEnd();

    // Whether the place says anything yet: a movie closed before its timeline was known leaves
    // what was kept for it alone.
    bool known() const;
    // The frame to keep for the title; none when the title should start from frame 1 next time.
    std::optional<int> frameToKeep() const;
    // Where to resume, given the frame kept for the title: none when it does not fit this timeline.
    std::optional<int> resumeFrom(std::optional<int> kept) const;

private:
    bool inMiddle(int frame) const;

    bool m_seekable = false;
    int m_totalFrames = 0;
    double m_frameRate = 0;
    int m_frame = 1;
    bool m_resuming = false;
    bool m_ended = false;
};
