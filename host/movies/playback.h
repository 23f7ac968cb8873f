// Playing a movie. A media whose type is the subtype of a media handler has that handler from the moment it
// is made (`MediaHandlerInstance`); each change made here is passed on to the handlers at once.
#pragma once

#include "host/movies/movies.h"

namespace ferrolink::host {

// The port must outlive its use by the movie. Handlers draw into the current port, so whoever has the movie
// draw makes this one current first.
ResultCode SetMoviePort(Movie movie, GraphicsPort port, GraphicsDevice device);
// Keeps a copy.
void SetMovieColorTable(Movie movie, PaletteHandle table);
void SetMovieActive(Movie movie, bool active);

// In the movie's time scale, and held within the movie.
void SetMovieTime(Movie movie, TimeValue time);
void SetMovieRate(Movie movie, Fixed16 rate);
// Moves the time on at the movie's rate.
void AdvanceMovie(Movie movie, TimeValue elapsed);

// Carries an unfinished import on. Then, in an active movie, gives the handler of each enabled track its idle
// call with these `MediaIdleFlags`: first those that drive others, then the rest from back to front, which is
// the order in which they were made. Events that they queue are run. Answers the first failure, which does
// not stop the other tracks, and all the handlers' `MediaIdleResultFlags`.
ResultCode IdleMovie(Movie movie, uint32_t flags = kIdleDraw, uint32_t* result_flags = nullptr);

ResultCode SetTrackMatrix(Track track, const Matrix3x3& matrix);

// Appends a reference to another track of the movie. When that track goes, the reference names none, and
// the later ones keep their indexes.
ResultCode AddTrackReference(Track track, FourCharTag type, Track referred);

// Both keep a copy of a stored atom container.
ResultCode SetMediaInputMap(Media media, std::span<const uint8_t> atoms);
ResultCode SetMediaPropertyAtoms(Media media, std::span<const uint8_t> atoms);

// What the generic media handler has been told; a handler in front of it passes these on.
namespace GenericMediaCalls {
inline constexpr ComponentCall<ResultCode(uint32_t* capabilities)> kReportCapabilities{0x580};
inline constexpr ComponentCall<ResultCode(DrawModeRecord* mode)> kReportDrawMode{0x581};
}  // namespace GenericMediaCalls

}  // namespace ferrolink::host
