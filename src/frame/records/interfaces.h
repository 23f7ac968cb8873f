// Every component call: its selector and its signature. An unnamed parameter is not read.
#pragma once

#include "frame/records/service_types.h"

namespace ferrolink {

#define FERROLINK_CALL(selector, Result, name, parameters) \
  inline constexpr ComponentCall<Result parameters> name { selector }
// clang-format off

// Every component answers these.
inline namespace GenericComponentCalls {
FERROLINK_CALL(-1, ResultCode, kOpen, (ComponentInstance self));
FERROLINK_CALL(-2, ResultCode, kClose, (ComponentInstance self));
FERROLINK_CALL(-3, bool, kSupportsSelector, (int16_t selector));
FERROLINK_CALL(-4, uint32_t, kVersion, ());
// Answers whether the component declines to be registered.
FERROLINK_CALL(-5, bool, kRegister, ());
// From then on the callee makes its calls on itself through the target.
FERROLINK_CALL(-6, ResultCode, kAssignTarget, (ComponentInstance target));
FERROLINK_CALL(-9, ResultCode, kSendActionEvent, (Slot, Slot, ActionEventRecord* event, Slot));
inline constexpr int16_t kFirstGeneric = -8;  // -8 and -7 have no name and no handler.
}  // namespace GenericComponentCalls

// Image compressors, image decompressors and effects.
namespace ImageCodecCalls {
FERROLINK_CALL(0x00, ResultCode, kDescribeCodec, (CodecInfoRecord* info));
FERROLINK_CALL(0x01, ResultCode, kEstimateCompressTime,
    (const PixelMapRecord* source, const Rect16* rect, int16_t depth, CodecQuality* spatial,
     CodecQuality* temporal, uint32_t* time));
FERROLINK_CALL(0x02, ResultCode, kWorstCaseCompressedSize,
    (const PixelMapRecord* source, const Rect16* rect, int16_t depth, CodecQuality quality, int32_t* size));
FERROLINK_CALL(0x03, ResultCode, kCheckCompressRequest, (CompressParamBlock* params));
FERROLINK_CALL(0x04, ResultCode, kCompressBand, (CompressParamBlock* params));
FERROLINK_CALL(0x05, ResultCode, kCheckDecompressRequest, (DecompressParamBlock* params));
FERROLINK_CALL(0x06, ResultCode, kDecompressBand, (DecompressParamBlock* params));
FERROLINK_CALL(0x07, ResultCode, kIsSequenceBusy, (SequenceId sequence));
// A `data_size` of 0 says that the caller does not know it, here and when probing.
FERROLINK_CALL(0x08, ResultCode, kMeasureCompressedImage,
    (ImageDescHandle description, const uint8_t* data, int32_t data_size, const DataProcRecord* load_data,
     int32_t* size));
FERROLINK_CALL(0x09, ResultCode, kMeasureSimilarity, (Slot, Slot, Slot, Slot, Slot));
FERROLINK_CALL(0x0A, ResultCode, kCropCompressedData,
    (ImageDescHandle description, Slot, Slot, Slot, Slot, Slot, Slot, Slot, Slot));
// Draws the frames that the base decompressor has queued.
FERROLINK_CALL(0x0E, ResultCode, kFlushQueuedFrames, ());
FERROLINK_CALL(0x10, ResultCode, kCompareDescriptions, (ImageDescHandle description, bool* equivalent));
FERROLINK_CALL(0x13, ResultCode, kProbePoint,
    (ImageDescHandle description, const uint8_t* data, int32_t data_size, Point16 point, uint8_t* hit));
FERROLINK_CALL(0x16, ResultCode, kWorstCaseSizeWithSources,
    (const PixelMapRecord* source, const Rect16* rect, int16_t depth, CodecQuality quality,
     const SourceDataEntry* sources, int32_t* size));
FERROLINK_CALL(0x17, ResultCode, kAttachTimeBase, (TimeBase time_base));
FERROLINK_CALL(0x18, ResultCode, kNoteSourceChange,
    (uint32_t seed, Slot, SourceDataEntry* sources, uint32_t* flags));
// Forgets the frames that the base decompressor has queued.
FERROLINK_CALL(0x19, ResultCode, kDropQueuedFrames, ());
FERROLINK_CALL(0x23, ResultCode, kProbePointWithFlags,
    (ImageDescHandle description, const uint8_t* data, int32_t data_size, Point16 point, uint32_t* hit,
     uint32_t flags));
inline constexpr int16_t kLastImageCodecCall = 0x29;
}  // namespace ImageCodecCalls

// Made by the base image decompressor on its target.
namespace BaseCodecCalls {
FERROLINK_CALL(0x200, ResultCode, kNegotiateDestination, (DecompressParamBlock* params));
FERROLINK_CALL(0x201, ResultCode, kInitialize, (BandCodecSetupRecord* setup));
// A queued frame is drawn later, so what drawing needs goes into the codec's frame record here.
FERROLINK_CALL(0x202, ResultCode, kPrepareBand,
    (DecompressParamBlock* params, BandDrawRecord* band, uint32_t flags));
FERROLINK_CALL(0x203, ResultCode, kRenderBand, (BandDrawRecord* band));
FERROLINK_CALL(0x204, ResultCode, kFinishBand, (BandDrawRecord* band, int16_t result, uint32_t flags));
FERROLINK_CALL(0x205, ResultCode, kLockForQueue, ());
FERROLINK_CALL(0x206, ResultCode, kUnlockAfterQueue, ());
}  // namespace BaseCodecCalls

// Between the generic effect and its target.
namespace EffectCalls {
FERROLINK_CALL(0x300, ResultCode, kSetup, (DecompressParamBlock* params));
FERROLINK_CALL(0x301, ResultCode, kBegin, (DecompressParamBlock* params, EffectFrameParams* frame));
FERROLINK_CALL(0x302, ResultCode, kDrawEffectFrame, (EffectFrameParams* frame));
FERROLINK_CALL(0x303, ResultCode, kConvertEffectSource, (EffectSourceRecord* source, ImageDescHandle wanted));
FERROLINK_CALL(0x304, ResultCode, kCancel, (EffectFrameParams* frame));
FERROLINK_CALL(0x305, ResultCode, kEffectFrameRate, (Slot, Fixed16* frames_per_second));
}  // namespace EffectCalls

// The host's blender.
namespace BlenderCalls {
FERROLINK_CALL(0x00, ResultCode, kSetup, (DecompressParamBlock* params));
// Above 0: the source is not ready.
FERROLINK_CALL(0x01, int32_t, kAttachSource, (int32_t index, EffectSourceRecord* source));
FERROLINK_CALL(0x02, ResultCode, kSetDestination, (const PixelMapRecord* destination, const Rect16* rect));
FERROLINK_CALL(0x03, ResultCode, kDraw, ());
FERROLINK_CALL(0x80, ResultCode, kSetLevel, (int32_t level));
}  // namespace BlenderCalls

// The Curve decompressor. A path that comes by pointer must have passed `HoldsCurvePath`. Measuring closes
// every contour, and leaves the outputs as they were for a length or a contour beyond the path.
namespace CurvePathCalls {
FERROLINK_CALL(0x100, ResultCode, kCurveContourLength,
    (const uint8_t* path, uint32_t contour, Wide64* length));
FERROLINK_CALL(0x101, ResultCode, kCurvePointAtLength,
    (const uint8_t* path, uint32_t contour, Fixed16 length, FixedXY* point, FixedXY* tangent));
FERROLINK_CALL(0x102, ResultCode, kCurveMakeEmptyPath, (Handle* path));
FERROLINK_CALL(0x103, ResultCode, kCurveContourPointCount,
    (const uint8_t* path, uint32_t contour, int32_t* count));
FERROLINK_CALL(0x104, ResultCode, kCurveReadPathPoint,
    (const uint8_t* path, uint32_t contour, uint32_t index, FixedXY* point, bool* on_curve));
FERROLINK_CALL(0x105, ResultCode, kCurveInsertPathPoint,
    (const FixedXY* point, Handle path, uint32_t contour, uint32_t index, bool on_curve));
FERROLINK_CALL(0x106, ResultCode, kCurveWritePathPoint,
    (uint8_t* path, uint32_t contour, uint32_t index, const FixedXY* point, bool on_curve));
FERROLINK_CALL(0x107, ResultCode, kCurveFindClosestPoint,
    (const uint8_t* path, const FixedXY* point, int32_t* contour, int32_t* index, Fixed16* distance));
FERROLINK_CALL(0x108, ResultCode, kCurveLengthAtClosestPoint,
    (const uint8_t* path, Fixed16 start, Fixed16 end, const FixedXY* point, Fixed16* length));
FERROLINK_CALL(0x109, ResultCode, kCurveMakeStream, (Handle* stream));
FERROLINK_CALL(0x10A, ResultCode, kCurveAppendAtom,
    (FourCharTag type, uint32_t size, const void* data, Handle stream));
FERROLINK_CALL(0x10B, ResultCode, kCurveAppendPathAtom, (Handle path, Handle stream));
FERROLINK_CALL(0x10C, ResultCode, kCurveAppendEndAtom, (Handle stream));
FERROLINK_CALL(0x10D, ResultCode, kCurveFindAtom,
    (Handle stream, FourCharTag type, int32_t* size, uint8_t** data));
FERROLINK_CALL(0x10E, ResultCode, kCurveCrossingCoordinate,
    (const uint8_t* path, Fixed16 value, bool axis, Fixed16* crossing));
FERROLINK_CALL(0x10F, ResultCode, kCurvePrepareWorkspace,
    (void** workspace, const uint8_t* path, int32_t fill_rule));
FERROLINK_CALL(0x110, ResultCode, kCurveReleaseWorkspace, (void* workspace));
FERROLINK_CALL(0x111, ResultCode, kCurveRenderPath, (CurveRenderRecord* render));
}  // namespace CurvePathCalls

// Media handlers, and the host's generic one behind them.
namespace MediaHandlerCalls {
FERROLINK_CALL(0x501, ResultCode, kInitialize, (MediaInitRecord* init));
FERROLINK_CALL(0x502, ResultCode, kSetCapabilities, (uint32_t flags, uint32_t mask));
FERROLINK_CALL(0x503, ResultCode, kIdle,
    (TimeValue media_time, uint32_t flags, uint32_t* result_flags, const TimeStampRecord* movie_time));
FERROLINK_CALL(0x506, ResultCode, kChangeActiveState, (bool active));
FERROLINK_CALL(0x508, ResultCode, kReportStatus, (int32_t* status));
FERROLINK_CALL(0x50C, ResultCode, kSetDrawingPort, (GraphicsPort port, GraphicsDevice device));
FERROLINK_CALL(0x50D, ResultCode, kResizeDisplay, (Fixed16 width, Fixed16 height));
FERROLINK_CALL(0x50E, ResultCode, kAssignClip, (RegionHandle clip));
FERROLINK_CALL(0x50F, ResultCode, kAssignMatrix, (const Matrix3x3* matrix));
FERROLINK_CALL(0x510, ResultCode, kGetDrawingFlags, (uint32_t* flags));
FERROLINK_CALL(0x511, ResultCode, kAssignDrawMode, (TransferMode mode, const ColorRGB16* color));
FERROLINK_CALL(0x51A, ResultCode, kReportsCharacteristic, (FourCharTag characteristic, bool* has));
FERROLINK_CALL(0x51C, ResultCode, kAssignHints, (uint32_t hints));
FERROLINK_CALL(0x51D, ResultCode, kReportName, (uint8_t* name, uint32_t, int32_t* number));
FERROLINK_CALL(0x520, ResultCode, kLimitActiveSegment, (TimeValue start, TimeValue duration));
FERROLINK_CALL(0x521, ResultCode, kMarkRegionStale, (RegionHandle region));
FERROLINK_CALL(0x522, ResultCode, kNextInterestingTime,
    (int16_t flags, TimeValue time, TimeValue* next, Fixed16 rate));
FERROLINK_CALL(0x523, ResultCode, kSetInputValue,
    (uint32_t input, uint32_t seed, ImageDescHandle description, const void* data, uint32_t size,
     const CompletionProcRecord* completion, Slot, Slot));
FERROLINK_CALL(0x525, ResultCode, kNoteTrackReferences, ());
// The data stay in place until they are released.
FERROLINK_CALL(0x526, ResultCode, kGetSampleData,
    (int32_t sample_number, uint8_t** data, uint32_t* size, int32_t* description_index));
FERROLINK_CALL(0x527, ResultCode, kReleaseSampleData, (int32_t sample_number));
FERROLINK_CALL(0x528, ResultCode, kNotePropertyAtomChange, ());
FERROLINK_CALL(0x529, ResultCode, kSetInputMap, (AtomContainer input_map));
FERROLINK_CALL(0x52D, ResultCode, kCompareProperties, (bool* equal, Media media, Slot));
FERROLINK_CALL(0x53E, ResultCode, kFlipSampleDescription, (Handle description));
FERROLINK_CALL(0x53F, ResultCode, kFlipSampleDescriptionBack, (Handle description));
FERROLINK_CALL(0x546, ResultCode, kProbeForTarget, (uint32_t flags, Point16 point, uint32_t* target));
FERROLINK_CALL(0x547, ResultCode, kProbeTarget, (uint32_t target, uint32_t flags, Point16 point, bool* hit));
FERROLINK_CALL(0x548, ResultCode, kGetActionsForEvent,
    (SpriteEventRecord* event, uint32_t target, AtomContainer* container, AtomRef* atom));
FERROLINK_CALL(0x54B, ResultCode, kAssignActionsCallback, (ActionsCallbackProc procedure, Slot reference));
FERROLINK_CALL(0x552, ResultCode, kResolveTarget, (AtomContainer container, AtomRef atom, uint32_t* target));
FERROLINK_CALL(0x55D, ResultCode, kRunQueuedEvents, ());
FERROLINK_CALL(0x565, ResultCode, kReadPublicInfo, (FourCharTag tag, void* data, uint32_t* size));
FERROLINK_CALL(0x566, ResultCode, kWritePublicInfo, (FourCharTag tag, const void* data, uint32_t size));
FERROLINK_CALL(0x569, ResultCode, kSetFocus, (uint32_t, uint32_t property, uint32_t value));
FERROLINK_CALL(0x56A, ResultCode, kHasFocusTargets, (uint32_t, uint32_t property, bool* answer));
FERROLINK_CALL(0x56B, ResultCode, kNextFocus, (uint32_t direction, uint32_t* target));
}  // namespace MediaHandlerCalls

// The sprite media handler's own interface.
namespace SpriteTrackCalls {
FERROLINK_CALL(0x101, ResultCode, kSetPropertyShort, (int16_t sprite, uint32_t property, Slot value));
FERROLINK_CALL(0x102, ResultCode, kGetPropertyShort, (int16_t sprite, uint32_t property, void* value));
FERROLINK_CALL(0x103, ResultCode, kProbeSpritesShort, (uint32_t flags, Point16 point, int16_t* sprite));
FERROLINK_CALL(0x104, ResultCode, kGetSpriteCount, (uint16_t* count));
FERROLINK_CALL(0x105, ResultCode, kGetImageCount, (uint16_t* count));
FERROLINK_CALL(0x106, ResultCode, kDescribeImage, (int16_t image, ImageDescHandle description));
FERROLINK_CALL(0x107, ResultCode, kShownSampleNumber, (int32_t* sample_number));
FERROLINK_CALL(0x108, ResultCode, kReadSpriteName, (uint32_t sprite, uint8_t* name));
FERROLINK_CALL(0x109, ResultCode, kReadImageName, (int16_t image, uint8_t* name));
FERROLINK_CALL(0x10A, ResultCode, kSetProperty, (uint32_t sprite, uint32_t property, Slot value));
FERROLINK_CALL(0x10B, ResultCode, kGetProperty, (uint32_t sprite, uint32_t property, void* value));
FERROLINK_CALL(0x10C, ResultCode, kProbeSprites, (uint32_t flags, Point16 point, uint32_t* sprite));
FERROLINK_CALL(0x10D, ResultCode, kProbeSprite, (uint32_t sprite, uint32_t flags, Point16 point, bool* hit));
FERROLINK_CALL(0x10E, ResultCode, kGetSpriteIDFromIndex, (int16_t index, uint32_t* sprite));
FERROLINK_CALL(0x10F, ResultCode, kGetSpriteIndexFromID, (uint32_t sprite, uint16_t* index));
FERROLINK_CALL(0x110, ResultCode, kFindEventActions,
    (SpriteEventRecord* event, uint32_t sprite, AtomContainer* container, AtomRef* atom));
FERROLINK_CALL(0x111, ResultCode, kSetVariable, (uint32_t variable, const float* value));
FERROLINK_CALL(0x112, ResultCode, kGetVariable, (uint32_t variable, float* value));
FERROLINK_CALL(0x113, ResultCode, kGetImageProperty, (int16_t image, uint32_t property, void* value));
FERROLINK_CALL(0x114, ResultCode, kAddNewSprite, (NewSpriteRecord* sprite));
FERROLINK_CALL(0x115, ResultCode, kRemoveSprite, (uint32_t sprite));
FERROLINK_CALL(0x116, ResultCode, kSetStringVariable, (uint32_t variable, const char* text));
FERROLINK_CALL(0x117, ResultCode, kGetStringVariable, (uint32_t variable, Handle* text));
}  // namespace SpriteTrackCalls

// Made by the host's tween runner.
namespace TweenerCalls {
FERROLINK_CALL(0x01, ResultCode, kInitialize, (AtomContainer container, AtomRef tween, AtomRef data));
FERROLINK_CALL(0x02, ResultCode, kComputeTweenValue, (TweenRecord* tween));
FERROLINK_CALL(0x03, ResultCode, kReset, ());
}  // namespace TweenerCalls

// Sound decompressors and the sources that they pull from.
namespace SoundComponentCalls {
FERROLINK_CALL(0x002, ResultCode, kAttachSource, (SoundSourceId id, ComponentInstance source));
FERROLINK_CALL(0x004, ResultCode, kPullSourceData, (SoundDataRecord** data));
FERROLINK_CALL(0x005, ResultCode, kChooseOutputFormat,
    (SoundDataRecord* wanted, SoundDataRecord** given));
FERROLINK_CALL(0x103, ResultCode, kReadStreamInfo,
    (SoundSourceId id, FourCharTag selector, void* information));
FERROLINK_CALL(0x104, ResultCode, kWriteStreamInfo,
    (SoundSourceId id, FourCharTag selector, void* information));
FERROLINK_CALL(0x106, ResultCode, kHaltSource, (int16_t count, const SoundSourceId* sources));
FERROLINK_CALL(0x108, ResultCode, kFeedSourceBuffer, (SoundSourceId id, void* buffer, uint32_t flags));
// Where the calls about the chain of components begin, and those about the stream that runs through it.
inline constexpr int16_t kFirstChainCall = 0x000;
inline constexpr int16_t kFirstStreamCall = 0x100;
}  // namespace SoundComponentCalls

// Movie importers. The flags are `MovieImportFlags` and `MovieImportResultFlags`.
namespace MovieImportCalls {
FERROLINK_CALL(0x01, ResultCode, kImportFromBlock,
    (Handle data, Movie movie, Track target, Track* used, TimeValue time, TimeValue* added, uint32_t flags,
     uint32_t* result_flags));
FERROLINK_CALL(0x02, ResultCode, kImportFromFile,
    (const FileLocation* file, Movie movie, Track target, Track* used, TimeValue time, TimeValue* added,
     uint32_t flags, uint32_t* result_flags));
FERROLINK_CALL(0x0E, ResultCode, kCheckFile, (const FileLocation* file, Handle data, uint8_t* valid));
FERROLINK_CALL(0x10, ResultCode, kImportFromReference,
    (Handle reference, FourCharTag type, Movie movie, Track target, Track* used, TimeValue time,
     TimeValue* added, uint32_t flags, uint32_t* result_flags));
FERROLINK_CALL(0x12, ResultCode, kListMIMETypes, (AtomContainer* types));
FERROLINK_CALL(0x13, ResultCode, kLimitInputRange, (uint32_t offset, uint32_t limit));
FERROLINK_CALL(0x17, ResultCode, kIdle, (uint32_t flags, uint32_t* result_flags));
FERROLINK_CALL(0x18, ResultCode, kCheckReference, (Handle reference, FourCharTag type, uint8_t* valid));
FERROLINK_CALL(0x19, ResultCode, kReportLoadState, (int32_t* state));
FERROLINK_CALL(0x1A, ResultCode, kLoadedDuration, (TimeValue* duration));
FERROLINK_CALL(0x1B, ResultCode, kRemainingImportTime, (TimeStampRecord* time));
}  // namespace MovieImportCalls

// Graphics importers, and the host's generic one behind them.
namespace GraphicsImporterCalls {
// Opens the data for reading; the reference stays the caller's.
FERROLINK_CALL(0x01, ResultCode, kAssignReference, (Handle reference, FourCharTag type));
// Draws the picture at its own size, with its top left corner at the port's origin.
FERROLINK_CALL(0x02, ResultCode, kDrawImage, (GraphicsPort port));
// The caller owns the description, even one that comes with a failure.
FERROLINK_CALL(0x07, ResultCode, kDescribeImage, (ImageDescHandle* description));
// Offsets count from the start of the reference's data. The generic importer locates the whole file.
FERROLINK_CALL(0x08, ResultCode, kLocateImageData, (uint32_t* offset, uint32_t* size));
FERROLINK_CALL(0x09, ResultCode, kCopyImageData, (void* destination, uint32_t offset, uint32_t count));
FERROLINK_CALL(0x1F, ResultCode, kCheckImageData, (bool* valid));
FERROLINK_CALL(0x21, ResultCode, kListMIMETypes, (AtomContainer* types));
}  // namespace GraphicsImporterCalls

// The host's data handlers. A read fails whole: with `ErrEndOfFile` past the end, with `ErrDataOutOfRange`
// for bytes that have not yet arrived. A request with a completion procedure waits for its bytes, and
// completes in a later `kGiveTime`; the procedure may close the handler. Closing forgets the requests that
// are pending and does not call their procedures.
namespace DataHandlerCalls {
using DataCompletionProc = void (*)(void* buffer, Slot reference, ResultCode result);
FERROLINK_CALL(0x008, ResultCode, kOpenReading, ());
FERROLINK_CALL(0x00A, ResultCode, kAssignReference, (Handle reference));
FERROLINK_CALL(0x00D, ResultCode, kGiveTime, ());
// Without a completion procedure the bytes are there on return.
FERROLINK_CALL(0x00E, ResultCode, kQueueRead,
    (void* destination, uint32_t offset, uint32_t count, Slot reference, Slot,
     DataCompletionProc completion));
// Completes the requests for that buffer at once; cancelled ones with `ErrAborted`.
FERROLINK_CALL(0x00F, ResultCode, kCompleteRead, (void* buffer, bool cancel));
FERROLINK_CALL(0x012, ResultCode, kFileSize, (uint32_t* size));
FERROLINK_CALL(0x025, ResultCode, kReportFileName, (uint8_t* name));
// A failure means that the whole file is there.
FERROLINK_CALL(0x026, ResultCode, kAvailableSize, (uint32_t* size));
FERROLINK_CALL(0x028, ResultCode, kReportMIMEType, (uint8_t* type));
// The anchor is of the handler's own type; `type` is that of the reference.
FERROLINK_CALL(0x029, ResultCode, kAssignReferenceWithAnchor,
    (Handle anchor, FourCharTag type, Handle reference));
FERROLINK_CALL(0x02C, ResultCode, kAttachTimeBase, (TimeBase time_base));
FERROLINK_CALL(0x02D, ResultCode, kReportInfoFlags, (uint32_t* flags));
FERROLINK_CALL(0x02E, ResultCode, kQueueRead64,
    (void* destination, const Wide64* offset, uint32_t count, Slot reference, Slot,
     DataCompletionProc completion));
FERROLINK_CALL(0x030, ResultCode, kFileSize64, (Wide64* size));
FERROLINK_CALL(0x035, ResultCode, kReadLater,
    (void* destination, uint32_t count, const Wide64* offset, DataCompletionProc completion, Slot reference));
FERROLINK_CALL(0x03A, ResultCode, kFileSizeLater,
    (uint32_t* size, DataCompletionProc completion, Slot reference));
FERROLINK_CALL(0x03B, ResultCode, kReferenceAsType, (FourCharTag type, Handle* reference));
FERROLINK_CALL(0x111, ResultCode, kAssignTimeHints,
    (uint32_t flags, uint32_t priority, int32_t scale, TimeValue start, TimeValue end));
}  // namespace DataHandlerCalls

// The host's data decompressors.
namespace DataDecompressorCalls {
// Fails unless the data fill the destination exactly.
FERROLINK_CALL(0x01, ResultCode, kDecompressBlock,
    (const void* source, uint32_t source_size, void* destination, uint32_t destination_size));
}  // namespace DataDecompressorCalls

// The host's XML parser.
namespace XMLParserCalls {
// Names and values alternate in `attributes`, which null ends. A failure stops the parse, which answers it.
using StartElementProc = ResultCode (*)(const char* name, const char** attributes, Slot context);
enum ParseFlags : uint32_t {
  // Names reach the procedures as they are written, prefixes and all. Otherwise a name in a namespace is
  // its namespace's URI, a space and its local part.
  kParseNamesAsWritten = 0x4,
};
// Text that is no well-formed XML answers `ErrBadCompressedData`.
FERROLINK_CALL(0x01, ResultCode, kParseReference, (Handle reference, FourCharTag type, uint32_t flags, Slot));
FERROLINK_CALL(0x0D, ResultCode, kSetCallbackContext, (Slot context));
FERROLINK_CALL(0x10, ResultCode, kAssignStartElementHandler, (StartElementProc procedure));
}  // namespace XMLParserCalls

// clang-format on
#undef FERROLINK_CALL

}  // namespace ferrolink
