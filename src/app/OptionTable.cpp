/*
 * Describes the program's options as rows of one constant table, which the parser, the usage text
 * and the man page all read, so the three share one set of names and one order. A row's kind
 * decides how its value is checked and stored: switches, paths and the quality preset carry a
 * pointer to the CommandLineOptions member to write, while numbers and words carry one of the
 * small setters below. The parser calls a setter while it walks the arguments from left to right,
 * so a repeated option overwrites the earlier value. Rules that span several options, and the
 * track and ship ranges, are checked after that walk.
 */
#include "app/OptionTable.h"

#include "game/RaceSetup.h"
#include "platform/Preferences.h"

#include <iterator>
#include <limits>
#include <string>

namespace {

// --ticks-per-frame's ceiling: a minute of game time between two pictures.
constexpr long long kMostTicksPerFrame = 3600;
// A run's tick count and the seeds fill the members they are stored in.
constexpr long long kMostTicks = std::numeric_limits<int32_t>::max();
// Held as long long because the WholeNumber bounds are compared in that type before any narrowing.
// 4294967295 fits there but not in an int32_t, so the upper half of the seeds can be typed as
// plain positive numbers.
constexpr long long kLargestSeed = std::numeric_limits<uint32_t>::max();

// Takes whatever number followed the letter, with no range check here. checkRanges looks at the
// stored value once all arguments are read, so in "-t9 -t1" the 9 is overwritten before the check
// and the run starts on track 1 without an error.
void setTrack(CommandLineOptions& options, int32_t number)
{
    options.trackNum = number;
}

// Unchecked like the track: 0 to 4 is enforced by checkRanges on the final value. That limit is a
// constant beside the parser and is repeated in this option's help, its manual text and the error
// message, so a change in the number of ships has to reach all of them.
void setShip(CommandLineOptions& options, int32_t number)
{
    options.shipNum = number;
}

// Any -v decides the vertical sync over the settings file, -v0 included.
void setVsync(CommandLineOptions& options, int32_t number)
{
    options.disablevbl = number;
    // -v0 stores the same 0 that disablevbl starts with, so the number alone cannot tell "-v0 was
    // given" from "no -v at all". This flag keeps the two apart.
    options.vsyncGiven = true;
}

// Runs only after readLong has found a whole decimal number from 1 to 2147483647, so the cast
// loses nothing. For a value such as --frames=0 or --frames=10x it is not called: an error is
// recorded and the limit keeps what it had before.
void setFrameLimit(CommandLineOptions& options, long long number)
{
    options.frameLimit = static_cast<int32_t>(number);
}

// The row's bounds stop at the largest uint32_t, which keeps this cast exact: --seed=4294967295 is
// stored as it stands, while --seed=4294967296 is refused instead of wrapping round to 0.
void setSeed(CommandLineOptions& options, long long number)
{
    // Seed 0 is a seed like the others. The member is an optional, so a reader has to ask whether
    // it holds a value, not whether the value is non-zero.
    options.seed = static_cast<uint32_t>(number);
}

// The row's lower bound of 1 keeps zero and negative counts out of the member, and the upper one
// of 3600 fits an int32_t easily. The member is a plain number that starts at 1, so its value does
// not show whether the option was given.
void setTicksPerFrame(CommandLineOptions& options, long long number)
{
    options.ticksPerFrame = static_cast<int32_t>(number);
}

// The accepted range ends at kLastRenderingMode, and the parser's error message takes its numbers
// from the same bounds. The mode names in the row's help and manual text are written by hand, so a
// new mode needs those edited too.
void setRenderingMode(CommandLineOptions& options, long long number)
{
    options.renderingMode = static_cast<int32_t>(number);
}

// Kept apart from --seed, so the key presses and the race's random generator can be seeded
// independently and one can change while the other stays fixed.
void setRandomKeysSeed(CommandLineOptions& options, long long number)
{
    // Having a value here is what asks for random keys, so --random-keys=0 turns them on with seed
    // 0.
    options.randomKeysSeed = static_cast<uint32_t>(number);
}

// The words reach these already checked against the row's own.
void setDriver(CommandLineOptions& options, std::string_view word)
{
    // Assigns for both words instead of only setting the flag, so a later --driver=player undoes
    // an earlier --driver=novice. The combination checks run afterwards and then see no novice to
    // object to.
    options.novice = word == "novice";
}

// readLong has matched the word exactly, case included, against the row's "easy|normal|hard".
// Those words and the ones RaceSetup converts must stay in step, because the parser checks against
// the row alone.
void setDifficulty(CommandLineOptions& options, std::string_view word)
{
    // Naming the default still counts as giving the option: --difficulty=normal fills the
    // optional, so checkRaceSetupCombinations refuses it with --menu or --replay just as it
    // refuses hard.
    options.difficulty = RaceSetup::difficultyFromWord(std::string(word));
}

// Works as the difficulty does, with the row's words and RaceSetup's conversion to be kept in
// step. The row's text is split at '|', so a word may contain underscores, as brake_and_steering
// does, but not that separator.
void setAssist(CommandLineOptions& options, std::string_view word)
{
    // The conversion is handed a std::string, which a string_view does not turn into by itself,
    // hence the explicit copy.
    options.assist = RaceSetup::assistFromWord(std::string(word));
}

// The man page's paragraphs are roff, kept raw: each starts on the row's
// line and goes on at the left margin, as the page has them.
constexpr OptionRow kOptions[] = {
    {"-t", ShortNumber{setTrack}, "N", "N",
     "track N, 0 to 2 (default 0)",
     R"roff(Race on track
.IR N ,
0 to 2 (default 0); anything else is refused before the window opens.)roff"},
    {"-s", ShortNumber{setShip}, "N", "N",
     "ship model N, 0 to 4 (default 0)",
     R"roff(Drive ship model
.IR N ,
0 to 4 (default 0); likewise checked.)roff"},
    {"-v", ShortNumber{setVsync}, "N", "N",
     "N other than 0: do not synchronise the buffer swap\n"
     "with the display's refresh (default: synchronise)",
     R"roff(With
.I N
other than 0, do not synchronise the buffer swap with the display's refresh.)roff"},
    {"--menu", Switch{&CommandLineOptions::menu}, "", "",
     "start in the front end: a title menu over a race the\n"
     "computer drives, the choice of track and ship, Escape\n"
     "to pause, results and racing again",
     R"roff(Start in the front end: a title menu over a race the computer drives, the
choice of track and ship, Escape to pause a race, the results after the
finish and racing again.
A gamepad works the menus too: the stick and the d-pad as the arrows, button 0
as Return, button 1 as Escape; Start pauses a race.
Without it the game goes straight into the race chosen by
.B \-t
and
.BR \-s ,
and Escape quits.)roff"},
    {"--windowed", Switch{&CommandLineOptions::windowed}, "", "",
     "open a window instead of the full screen",
     R"roff(Open a window instead of the full screen.)roff"},
    {"--resources", PathName{&CommandLineOptions::resourceDirectory}, "DIR", "DIR",
     "read the game's resources from DIR (default: the\n"
     "HOVERLINE_RESOURCES variable, else resources/\n"
     "beside the executable)",
     R"roff(Read the resources from
.IR DIR .
Otherwise the game reads the directory
.B HOVERLINE_RESOURCES
names, else
.I resources/
beside the executable, else the installed directory (see
.BR FILES ).)roff"},
    {"--config-dir", PathName{&CommandLineOptions::configDirectory}, "DIR", "DIR",
     "read and save settings.json in DIR (default:\n"
     "$XDG_CONFIG_HOME/hoverline, else ~/.config/hoverline)",
     R"roff(Read and save
.I settings.json
in
.I DIR
instead of
.IR $XDG_CONFIG_HOME/hoverline .)roff"},
    {"--data-dir", PathName{&CommandLineOptions::dataDirectory}, "DIR", "DIR",
     "read and save records.json in DIR (default:\n"
     "$XDG_DATA_HOME/hoverline, else ~/.local/share/hoverline)",
     R"roff(Read and save
.I records.json
in
.I DIR
instead of
.IR $XDG_DATA_HOME/hoverline .)roff"},
    {"--frames", WholeNumber{1, kMostTicks, "tick count", setFrameLimit}, "N", "N",
     "quit normally after N update ticks (60 per second)",
     R"roff(Quit normally (\(lqshutting down normally\(rq, status 1) after
.I N
update ticks (60 a second).)roff"},
    {"--screenshot", PathName{&CommandLineOptions::screenshotPath}, "F", "FILE.png",
     "with --frames or --exit-at-finish: write the last\n"
     "rendered frame to the PNG file F before quitting",
     R"roff(With
.B \-\-frames
or
.BR \-\-exit\-at\-finish :
write the last rendered frame (the whole window) as a PNG file just before
that quit.)roff"},
    {"--fixed-step", Switch{&CommandLineOptions::fixedStep}, "", "",
     "one update tick and one render per loop pass, no\n"
     "pacing, and a clock that counts simulated time",
     R"roff(Run exactly one update tick and one render per loop pass, without pacing;
the wall clock then counts simulated time (ticks / 60 s).)roff"},
    {"--seed", WholeNumber{0, kLargestSeed, "seed", setSeed}, "N", "N",
     "seed the random generator with N instead of the clock",
     R"roff(Seed the race's random generator (bonus boxes, power-ups) with
.I N
instead of the clock.
Together with
.B \-\-fixed\-step
it makes a run reproducible.)roff"},
    {"--quality", QualityChoice{&CommandLineOptions::quality}, "Q", "Q",
     "picture quality: high (default: the full picture),\n"
     "medium (no multisampling, simpler shadow edges) or\n"
     "low (no shadows or outlines, tones worked out per\n"
     "vertex)",
     R"roff(Picture quality:
.B high
(the default) is the full picture;
.B medium
drops multisampling and filters the shadow maps' edges more simply;
.B low
also drops the shadows and the outlines and works out the shading per vertex.
On a software renderer medium draws about twice and low about five times as
many frames a second as high. The Options screen and settings.json
choose it too; with none chosen, the front end on a software renderer measures
the fullest preset that holds 30 frames a second on the race behind the title
and keeps it in settings.json.)roff"},
    {"--no-anisotropy", Switch{&CommandLineOptions::noAnisotropy}, "", "",
     "filter the mesh textures without anisotropy (software\n"
     "renderers draw much faster without it)",
     R"roff(Filter the mesh textures without anisotropy; Mesa's software renderer draws a
frame several times faster without it.)roff"},
    {"--anisotropy", Switch{&CommandLineOptions::anisotropy}, "", "",
     "filter them with anisotropy even on a software\n"
     "renderer, where it is otherwise off (it can stall\n"
     "a frame there for minutes)",
     R"roff(Filter the mesh textures with anisotropy even on a software renderer, where
it is otherwise off: Mesa's llvmpipe can spend minutes on one frame with it.)roff"},
    {"--autopilot", Switch{&CommandLineOptions::autopilot}, "", "",
     "the computer drives your ship (attract mode) until you\n"
     "press a driving key",
     R"roff(The computer drives your ship (attract mode); pressing a driving key takes over.)roff"},
    {"--driver", WordChoice{"player|novice", setDriver}, "WHO", "WHO",
     "who drives your ship: player (default) or novice, a\n"
     "newcomer the computer plays (late, in steering taps,\n"
     "throttle held, never firing), to measure the field by",
     R"roff(Who drives the player's ship:
.B player
(the default) or
.BR novice ,
a newcomer the computer plays to measure the field by: it acts on the
autopilot's decisions a quarter of a second late, steers in taps of at least
0.15 s, holds the throttle throughout, never brakes and never fires a
power-up.
Its race counts for no record, as the autopilot's does; pressing a driving key
takes over.
Not with
.BR \-\-autopilot ,
.B \-\-menu
or
.BR \-\-replay .)roff"},
    {"--difficulty", WordChoice{"easy|normal|hard", setDifficulty}, "D", "LEVEL",
     "the computer ships' pace: easy, normal (default) or\n"
     "hard; not with --menu or --replay",
     R"roff(How fast the computer ships race:
.BR easy ,
.B normal
(the default, the race as it always was) or
.BR hard ,
as the front end's Options screen chooses it.
Not with
.B \-\-menu
or
.BR \-\-replay ,
which set up their own races.)roff"},
    {"--assist", WordChoice{"off|brake|brake_and_steering", setAssist}, "A", "ASSIST",
     "driving assist: off (default), brake or\n"
     "brake_and_steering; not with --menu or --replay",
     R"roff(The driving assist:
.B off
(the default),
.B brake
or
.BR brake_and_steering ,
as the front end's Options screen chooses it.
Not with
.B \-\-menu
or
.BR \-\-replay .)roff"},
    {"--exit-at-finish", Switch{&CommandLineOptions::exitAtFinish}, "", "",
     "quit normally two seconds after the race is finished",
     R"roff(Quit normally 120 ticks (two seconds of game time) after the race is
finished, so that the last frame shows the finishing text.)roff"},
    {"--ticks-per-frame", WholeNumber{1, kMostTicksPerFrame, "tick count", setTicksPerFrame}, "N", "N",
     "with --fixed-step: run N update ticks per rendered\n"
     "frame, to fast-forward a race (default 1)",
     R"roff(With
.BR \-\-fixed\-step :
run
.I N
update ticks (1 to 3600, default 1) per rendered frame, to fast-forward a
race; the run still ends on exactly the
.B \-\-frames
tick.)roff"},
    {"--report", PathName{&CommandLineOptions::reportPath}, "F.json", "FILE.json",
     "at the normal quit, write the options, load time, tick\n"
     "and frame times, faces drawn and race results to F.json",
     R"roff(At every normal quit, write a JSON report: the options and the version, the
load time, the durations of the ticks and renders, the faces drawn, the count
of OpenGL errors and the race's results.
An error exit writes none.)roff"},
    {"--screenshots", PathName{&CommandLineOptions::screenshotDirectory}, "D", "DIR",
     "write pictures of the race's moments (start.png,\n"
     "halfway.png, finish.png) into the directory D",
     R"roff(Write
.IR DIR/start.png ,
.I DIR/halfway.png
and
.I DIR/finish.png
when the race reaches each of those moments (DIR is created when missing).)roff"},
    {"--rendering-mode", WholeNumber{0, kLastRenderingMode, "rendering mode", setRenderingMode}, "N", "N",
     "mesh drawing: 0 buffer objects (default), 1 immediate,\n"
     "2 vertex arrays, 3 display lists (F6 cycles them)",
     R"roff(Start in mesh rendering mode
.IR N :
0 buffer objects (default), 1 immediate, 2 vertex arrays, 3 display lists
(F6 still cycles them).)roff"},
    {"--no-culling", Switch{&CommandLineOptions::noCulling}, "", "",
     "start with view-frustum culling off (F8 toggles it)",
     R"roff(Start with view-frustum culling off (F8 still toggles it).)roff"},
    {"--motion-blur", Switch{&CommandLineOptions::motionBlur}, "", "",
     "start with motion blur on (F1 toggles it)",
     R"roff(Start with motion blur on (F1 still toggles it).)roff"},
    {"--random-keys", WholeNumber{0, kLargestSeed, "seed", setRandomKeysSeed}, "N", "N",
     "soak testing: press and release the game's keys at\n"
     "random (never Escape), from seed N",
     R"roff(For soak testing: press and release the game's keys at random (never
Escape), from seed
.IR N .)roff"},
    {"--record", PathName{&CommandLineOptions::recordPath}, "F.replay", "FILE.replay",
     "write the race to the replay file F.replay at the\n"
     "quit: its track, ship, seed, every tick's keys and\n"
     "how it ended",
     R"roff(At the quit, write the race to the replay file
.IR FILE.replay :
its track, ship and random seed, the driving keys of every update tick, a
short state hash after every tick, the lap times, the placing and the
ship's path.
Lap times then count ticks, as with
.BR \-\-fixed\-step .)roff"},
    {"--replay", PathName{&CommandLineOptions::replayPath}, "F.replay", "FILE.replay",
     "run the race of F.replay again with its keys in\n"
     "place of the keyboard's, then print \"replay matched\"\n"
     "(status 0) or \"replay diverged at tick N\" (status 1)",
     R"roff(Run the race of
.I FILE.replay
again, on its track with its ship and seed, with its keys in place of the
keyboard's (the autopilot stays off), at any
.B \-\-ticks\-per\-frame
and with or without
.BR \-\-fixed\-step .
After its last tick print
.RB \(lq "replay matched" \(rq
and exit with status 0, or
.RB \(lq "replay diverged at tick"
.IR N \(rq,
the first tick whose state differs, and exit with status 1.
Stopped before its last tick, print
.RB \(lq "replay stopped at tick"
.IR N " of " M "; it matched so far" \(rq
and exit with status 1.
A replay counts for no record and keeps no replay.
A damaged or foreign file is refused in one line naming it and the fault.)roff"},
    {"--tick-title", Switch{&CommandLineOptions::tickTitle}, "", "",
     "count the update ticks run in the window's title\n"
     "(\"Hoverline tick N\"), for a script that drives the\n"
     "game in real time to wait on; not with --menu",
     R"roff(Count the update ticks run in the window's title
.RB ( "Hoverline tick"
.IR N ),
set after each loop pass's ticks and before its events are read, so that a
script typing at the window in real time can wait until a tick has read
what it typed.
Not with
.BR \-\-menu ,
whose title names its screen.)roff"},
    {"--help", Switch{&CommandLineOptions::help}, "", "",
     "print this text and exit",
     R"roff(Print the usage and exit with status 0.)roff"},
    {"--version", Switch{&CommandLineOptions::version}, "", "",
     "print the version and exit",
     R"roff(Print
.RB \(lq hoverline
.IR VERSION \(rq
and exit with status 0.)roff"},
};

}  // namespace

// Gives callers the rows in the order written above, which is also the order of --help and the man
// page. Lookups walk the table and stop at the first match, so each name, and each short option's
// letter, must be unique or the later row is never reached. A ShortNumber row needs its letter
// right after a single dash, because the lookup reads the name's second character. A long row's
// name is written without '=': the parser cuts the argument there before comparing, so
// "--frames=600" is looked up as "--frames". A new kind of row also needs its own readLong
// overload.
const std::vector<OptionRow>& optionTable()
{
    // Built from the constant array on the first call and kept until the program ends. The lookups
    // hand out pointers to rows inside this vector; they stay valid because it is const and so
    // never grows or reallocates.
    static const std::vector<OptionRow> table(std::begin(kOptions), std::end(kOptions));
    return table;
}
