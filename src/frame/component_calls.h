// The calls that the library's components make on other components, always through the host.
#pragma once

#include "frame/host_services.h"
#include "frame/records/interfaces.h"

namespace ferrolink {

// Called as a function of the instance and the call's parameters.
template <class Signature>
struct CallRoutine;

template <class Result, class... Parameters>
struct CallRoutine<Result(Parameters...)> {
  ComponentCall<Result(Parameters...)> call;

  Result operator()(ComponentInstance instance, Parameters... parameters) const {
    ComponentCallBlock block = call.Block(parameters...);
    return FromSlot<Result>(InvokeComponent(instance, &block));
  }
};

template <class Signature>
CallRoutine(ComponentCall<Signature>) -> CallRoutine<Signature>;

// One routine for two calls that share a selector and a parameter count; the types tell them apart.
template <class First, class Second>
struct SharedCallRoutine : CallRoutine<First>, CallRoutine<Second> {
  constexpr SharedCallRoutine(ComponentCall<First> first, ComponentCall<Second> second)
      : CallRoutine<First>{first}, CallRoutine<Second>{second} {}
  using CallRoutine<First>::operator();
  using CallRoutine<Second>::operator();
};

inline constexpr CallRoutine ComponentAssignTargetCall{kAssignTarget};
inline constexpr CallRoutine ComponentSupportsSelectorCall{kSupportsSelector};
inline constexpr CallRoutine ComponentSendActionCall{kSendActionEvent};

inline constexpr CallRoutine ImporterDataOffsetAndSizeCall{GraphicsImporterCalls::kLocateImageData};
inline constexpr CallRoutine ImporterCopyImageDataCall{GraphicsImporterCalls::kCopyImageData};
inline constexpr CallRoutine ImporterImportFromReferenceCall{MovieImportCalls::kImportFromReference};

inline constexpr CallRoutine EffectSetupCall{EffectCalls::kSetup};
inline constexpr CallRoutine EffectBeginCall{EffectCalls::kBegin};
inline constexpr CallRoutine EffectRenderCall{EffectCalls::kDrawEffectFrame};
inline constexpr CallRoutine EffectConvertEffectSourceCall{EffectCalls::kConvertEffectSource};
inline constexpr CallRoutine EffectCancelCall{EffectCalls::kCancel};

inline constexpr CallRoutine BlenderSetupCall{BlenderCalls::kSetup};
inline constexpr CallRoutine BlenderAttachSourceCall{BlenderCalls::kAttachSource};
inline constexpr CallRoutine BlenderSetDestinationCall{BlenderCalls::kSetDestination};
inline constexpr CallRoutine BlenderDrawCall{BlenderCalls::kDraw};
inline constexpr CallRoutine BlenderSetLevelCall{BlenderCalls::kSetLevel};

inline constexpr CallRoutine CurveContourLengthCall{CurvePathCalls::kCurveContourLength};
inline constexpr CallRoutine CurvePointAtLengthCall{CurvePathCalls::kCurvePointAtLength};
inline constexpr CallRoutine CurveReadPathPointCall{CurvePathCalls::kCurveReadPathPoint};
inline constexpr CallRoutine CurveCrossingCoordinateCall{CurvePathCalls::kCurveCrossingCoordinate};

inline constexpr CallRoutine SourcePullSourceDataCall{SoundComponentCalls::kPullSourceData};
inline constexpr CallRoutine SourceChooseOutputFormatCall{SoundComponentCalls::kChooseOutputFormat};
inline constexpr CallRoutine SourceWriteStreamInfoCall{SoundComponentCalls::kWriteStreamInfo};
inline constexpr CallRoutine SourceHaltSourceCall{SoundComponentCalls::kHaltSource};
inline constexpr CallRoutine SourceFeedSourceBufferCall{SoundComponentCalls::kFeedSourceBuffer};

inline constexpr CallRoutine MediaHandlerInitializeCall{MediaHandlerCalls::kInitialize};
inline constexpr CallRoutine MediaHandlerSetCapabilitiesCall{MediaHandlerCalls::kSetCapabilities};
inline constexpr CallRoutine MediaHandlerAssignDrawModeCall{MediaHandlerCalls::kAssignDrawMode};
inline constexpr CallRoutine MediaHandlerReportsCharacteristicCall{MediaHandlerCalls::kReportsCharacteristic};
inline constexpr CallRoutine MediaHandlerSetInputValueCall{MediaHandlerCalls::kSetInputValue};
inline constexpr CallRoutine MediaHandlerGetSampleDataCall{MediaHandlerCalls::kGetSampleData};
inline constexpr CallRoutine MediaHandlerReleaseSampleDataCall{MediaHandlerCalls::kReleaseSampleData};

inline constexpr CallRoutine DataHandlerOpenReading{DataHandlerCalls::kOpenReading};
inline constexpr CallRoutine DataHandlerAssignReference{DataHandlerCalls::kAssignReference};
inline constexpr CallRoutine DataHandlerGiveTime{DataHandlerCalls::kGiveTime};
inline constexpr CallRoutine DataHandlerQueueRead{DataHandlerCalls::kQueueRead};
inline constexpr CallRoutine DataHandlerCompleteRead{DataHandlerCalls::kCompleteRead};
inline constexpr CallRoutine DataHandlerFileSize{DataHandlerCalls::kFileSize};
inline constexpr CallRoutine DataHandlerReportFileName{DataHandlerCalls::kReportFileName};
inline constexpr CallRoutine DataHandlerAvailableSize{DataHandlerCalls::kAvailableSize};
inline constexpr CallRoutine DataHandlerReportMIMEType{DataHandlerCalls::kReportMIMEType};
inline constexpr CallRoutine DataHandlerAssignReferenceWithAnchor{
    DataHandlerCalls::kAssignReferenceWithAnchor};
inline constexpr CallRoutine DataHandlerAttachTimeBase{DataHandlerCalls::kAttachTimeBase};
inline constexpr CallRoutine DataHandlerReportInfoFlags{DataHandlerCalls::kReportInfoFlags};
inline constexpr CallRoutine DataHandlerQueueRead64{DataHandlerCalls::kQueueRead64};
inline constexpr CallRoutine DataHandlerFileSize64{DataHandlerCalls::kFileSize64};
inline constexpr CallRoutine DataHandlerReadLater{DataHandlerCalls::kReadLater};
inline constexpr CallRoutine DataHandlerFileSizeLater{DataHandlerCalls::kFileSizeLater};
inline constexpr CallRoutine DataHandlerReferenceAsType{DataHandlerCalls::kReferenceAsType};
inline constexpr CallRoutine DataHandlerAssignTimeHints{DataHandlerCalls::kAssignTimeHints};

inline constexpr CallRoutine XMLParserSetCallbackContextCall{XMLParserCalls::kSetCallbackContext};
inline constexpr CallRoutine XMLParserAssignStartElementHandlerCall{
    XMLParserCalls::kAssignStartElementHandler};

inline constexpr SharedCallRoutine BusyOrDescriptionCall{ImageCodecCalls::kIsSequenceBusy,
                                                         GraphicsImporterCalls::kDescribeImage};
inline constexpr SharedCallRoutine GetInfoOrPointCountCall{SoundComponentCalls::kReadStreamInfo,
                                                           CurvePathCalls::kCurveContourPointCount};
inline constexpr SharedCallRoutine DecompressOrParseCall{DataDecompressorCalls::kDecompressBlock,
                                                         XMLParserCalls::kParseReference};

}  // namespace ferrolink
