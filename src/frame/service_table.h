// Every host service, as FERROLINK_SERVICE(selector, result, name, (parameters)). The includer defines the
// macro and has included "frame/records/service_types.h". The library's entry points and the host's
// dispatch are both made from this table. Indexes count from 1; an unnamed parameter is passed as 0.
// clang-format off

// ---- Components
FERROLINK_SERVICE(0x00010000, CallResult, InvokeComponent,
    (ComponentInstance instance, ComponentCallBlock* call))
FERROLINK_SERVICE(0x00010024, CallResult, PassCallToDelegate,
    (ComponentCallBlock* call, ComponentInstance delegate))
// The blocks that are given are resized to the name, the information text and the icon. An instance that was
// opened through an alias is described as that alias.
FERROLINK_SERVICE(0x00010005, ResultCode, DescribeComponent,
    (AnyComponent component, ComponentDescription* description, Handle name, Handle information, Handle icon))
FERROLINK_SERVICE(0x0001002D, ResultCode, OpenComponentChecked,
    (Component component, ComponentInstance* instance))
FERROLINK_SERVICE(0x0001002E, ResultCode, OpenFirstComponentChecked,
    (FourCharTag type, FourCharTag subtype, ComponentInstance* instance))
FERROLINK_SERVICE(0x00010021, ComponentInstance, OpenFirstComponent, (FourCharTag type, FourCharTag subtype))
FERROLINK_SERVICE(0x00010008, ResultCode, ReleaseComponentInstance, (ComponentInstance instance))
FERROLINK_SERVICE(0x0001000C, void*, InstanceStorage, (ComponentInstance instance))
FERROLINK_SERVICE(0x0001000D, void, SetInstanceStorage, (ComponentInstance instance, void* storage))
FERROLINK_SERVICE(0x0001000E, bool, ComponentUsesLocalHeap, (ComponentInstance instance))
FERROLINK_SERVICE(0x00010010, void*, ComponentGlobalValue, (AnyComponent component))
FERROLINK_SERVICE(0x00010011, void, SetComponentGlobalValue, (AnyComponent component, void* value))
FERROLINK_SERVICE(0x00010013, int32_t, CountOpenInstances, (AnyComponent component))
// Answers how many were registered, or a failure.
FERROLINK_SERVICE(0x00010014, int32_t, RegisterComponentsFromResourceFile,
    (ResourceFile file, bool for_all_applications))
// Also makes the file the current one.
FERROLINK_SERVICE(0x00010015, ResourceFile, OpenOwnResourceFile, (AnyComponent component))
FERROLINK_SERVICE(0x00010018, ResultCode, CloseOwnResourceFile, (ResourceFile file))
// The caller owns the block.
FERROLINK_SERVICE(0x00010035, ResultCode, LoadComponentResource,
    (AnyComponent component, FourCharTag type, int16_t id, Handle* resource))
FERROLINK_SERVICE(0x00010036, ResultCode, LoadComponentIndexedString,
    (AnyComponent component, uint8_t* text, int16_t list_id, int16_t index))
// One `comp` atom for each matching component, its ID the component, its child the public resource.
FERROLINK_SERVICE(0x00010039, ResultCode, LoadComponentResourceList,
    (FourCharTag type, int16_t id, uint32_t flags, const ComponentDescription* wanted, void*, void*,
     AtomContainer* list))

// ---- Resources, of the current resource file
FERROLINK_SERVICE(0x00200004, ResultCode, LastResourceError, ())
FERROLINK_SERVICE(0x00200005, ResourceFile, CurrentResourceFile, ())
FERROLINK_SERVICE(0x00200009, void, SelectResourceFile, (ResourceFile file))
// The block is the file's until it is detached. `cdci` and `vers` come in native order.
FERROLINK_SERVICE(0x00200014, Handle, LoadResourceByType, (FourCharTag type, int16_t id))
FERROLINK_SERVICE(0x00200017, void, EnsureResourceLoaded, (AnyHandle resource))
FERROLINK_SERVICE(0x00200019, void, DetachResourceBlock, (AnyHandle resource))
FERROLINK_SERVICE(0x00200037, void, LoadIndexedString, (uint8_t* text, int16_t list_id, int16_t index))

// ---- Memory. Any call that allocates may move unlocked blocks and purge purgeable ones.
FERROLINK_SERVICE(0x00150006, ResultCode, LastMemoryError, ())
FERROLINK_SERVICE(0x00150002, MemoryZone, SharedMemoryZone, ())
FERROLINK_SERVICE(0x00150003, MemoryZone, ProgramMemoryZone, ())
FERROLINK_SERVICE(0x00150007, MemoryZone, CurrentMemoryZone, ())
FERROLINK_SERVICE(0x00150022, void, SelectMemoryZone, (MemoryZone zone))
FERROLINK_SERVICE(0x0015003D, void, MemoryFreeInZone, (int32_t* total, int32_t* largest))
FERROLINK_SERVICE(0x0015000F, void*, NewFixedBlock, (size_t size))
FERROLINK_SERVICE(0x00150011, void*, NewClearedFixedBlock, (size_t size))
FERROLINK_SERVICE(0x00150010, void*, NewSharedFixedBlock, (size_t size))
FERROLINK_SERVICE(0x00150012, void*, NewSharedClearedFixedBlock, (size_t size))
// Freeing null does nothing, here and for movable blocks.
FERROLINK_SERVICE(0x0015002F, void, FreeFixedBlock, (void* block))
FERROLINK_SERVICE(0x00150030, size_t, FixedBlockSize, (void* block))
// A block that cannot move, fixed or locked, can shrink but not grow.
FERROLINK_SERVICE(0x00150031, void, ResizeFixedBlock, (void* block, size_t size))
FERROLINK_SERVICE(0x00150008, Handle, NewMovableBlock, (size_t size))
FERROLINK_SERVICE(0x0015000A, Handle, NewClearedMovableBlock, (size_t size))
FERROLINK_SERVICE(0x00150017, Handle, NewEmptyMovableBlock, ())
FERROLINK_SERVICE(0x0015005D, ResultCode, NewMovableBlockFromBytes,
    (const void* bytes, Handle* block, size_t size))
// Temporary memory.
FERROLINK_SERVICE(0x000202F9, Handle, NewLargeMovableBlock, (size_t size, ResultCode* status))
FERROLINK_SERVICE(0x00150045, void, LockTemporaryBlock, (AnyHandle block, ResultCode* status))
FERROLINK_SERVICE(0x00150046, void, UnlockTemporaryBlock, (AnyHandle block, ResultCode* status))
FERROLINK_SERVICE(0x00150047, void, FreeTemporaryBlock, (AnyHandle block, ResultCode* status))
FERROLINK_SERVICE(0x00150032, void, FreeMovableBlock, (AnyHandle block))
FERROLINK_SERVICE(0x00150034, size_t, MovableBlockSize, (AnyHandle block))
FERROLINK_SERVICE(0x00150033, void, ResizeMovableBlock, (AnyHandle block, size_t size))
// Gives a block, purged or not, fresh data and makes it unpurgeable.
FERROLINK_SERVICE(0x00150036, void, ReallocateMovableBlock, (AnyHandle block, size_t size))
FERROLINK_SERVICE(0x00150019, void, LockMovableBlock, (AnyHandle block))
FERROLINK_SERVICE(0x0015001D, void, LockMovableBlockHigh, (AnyHandle block))
FERROLINK_SERVICE(0x0015002E, void, MoveMovableBlockHigh, (AnyHandle block))
FERROLINK_SERVICE(0x0015001A, void, UnlockMovableBlock, (AnyHandle block))
FERROLINK_SERVICE(0x0015001B, void, MakeMovableBlockPurgeable, (AnyHandle block))
FERROLINK_SERVICE(0x0015001C, void, MakeMovableBlockUnpurgeable, (AnyHandle block))
FERROLINK_SERVICE(0x0015003B, uint8_t, MovableBlockState, (AnyHandle block))
FERROLINK_SERVICE(0x0015003C, void, RestoreMovableBlockState, (AnyHandle block, uint8_t state))
// Replaces `*block` with a new copy of it.
FERROLINK_SERVICE(0x0015005B, ResultCode, DuplicateMovableBlock, (Handle* block))
// Appends the source's bytes to the destination.
FERROLINK_SERVICE(0x0015005E, ResultCode, CopyMovableBlock, (AnyHandle source, AnyHandle destination))
FERROLINK_SERVICE(0x0015005F, ResultCode, AppendBytesToMovableBlock,
    (const void* bytes, AnyHandle block, size_t size))
FERROLINK_SERVICE(0x0015003F, void, CopyBytes, (const void* source, void* destination, size_t size))
FERROLINK_SERVICE(0x0015003E, void, CopyBytesOverlapSafe,
    (const void* source, void* destination, size_t size))

// ---- Atom containers. Damage that a call meets is `ErrMalformedAtom`, or 0 from a count or a search.
// `kNoAtom` in place of an atom is `ErrAtomNotFound`; the data of a parent are `ErrAtomHasChildren`.
FERROLINK_SERVICE(0x0002020C, ResultCode, CreateAtomContainer, (AtomContainer* container))
FERROLINK_SERVICE(0x0002020D, ResultCode, DestroyAtomContainer, (AtomContainer container))
// Locks nest. A locked container cannot grow.
FERROLINK_SERVICE(0x00020215, ResultCode, LockAtomContainer, (AtomContainer container))
FERROLINK_SERVICE(0x00020217, ResultCode, UnlockAtomContainer, (AtomContainer container))
FERROLINK_SERVICE(0x0002020F, int16_t, CountChildAtoms,
    (AtomContainer container, AtomRef parent, FourCharTag type))
FERROLINK_SERVICE(0x00020210, AtomRef, LocateChildAtomByIndex,
    (AtomContainer container, AtomRef parent, FourCharTag type, int16_t index, int32_t* id))
FERROLINK_SERVICE(0x0002021D, AtomRef, LocateChildAtomById,
    (AtomContainer container, AtomRef parent, FourCharTag type, int32_t id, int16_t* index))
// Takes constant time, where a count or a search walks the children.
FERROLINK_SERVICE(0x00020200, ResultCode, NextChildAtomAnyType,
    (AtomContainer container, AtomRef parent, AtomRef previous, AtomRef* next))
FERROLINK_SERVICE(0x00020232, ResultCode, AtomTypeAndId,
    (AtomContainer container, AtomRef atom, FourCharTag* type, int32_t* id))
// An exact count that is more than the atom holds is `ErrMalformedAtom`, and copies nothing.
FERROLINK_SERVICE(0x00020213, ResultCode, CopyAtomBytes,
    (AtomContainer container, AtomRef atom, bool count_is_maximum, size_t count, void* destination,
     int32_t* copied))
FERROLINK_SERVICE(0x00020212, ResultCode, CopyAtomDataToBlock,
    (AtomContainer container, AtomRef atom, AnyHandle block))
// The pointer holds while the container is locked.
FERROLINK_SERVICE(0x00020216, ResultCode, AtomDataPointer,
    (AtomContainer container, AtomRef atom, int32_t* size, const uint8_t** data))
// The index is among the children of that type; past them the atom goes last. An ID in use among them is
// `ErrDuplicateSpriteID`, a parent that holds data `ErrBadParameter`. Null data are zeros.
FERROLINK_SERVICE(0x00020218, ResultCode, InsertChildAtom,
    (AtomContainer container, AtomRef parent, FourCharTag type, int32_t id, int16_t index, size_t size,
     const void* data, AtomRef* atom))
FERROLINK_SERVICE(0x00020211, ResultCode, ReplaceAtomData,
    (AtomContainer container, AtomRef atom, size_t size, const void* data))
// The atom becomes the only child of the copy's root; `kRootAtom` copies the whole container.
FERROLINK_SERVICE(0x00020214, ResultCode, CopyAtomSubtree,
    (AtomContainer container, AtomRef atom, AtomContainer* copy))
FERROLINK_SERVICE(0x0002021A, ResultCode, RemoveAtom, (AtomContainer container, AtomRef atom))
FERROLINK_SERVICE(0x0002021B, ResultCode, RemoveChildAtoms, (AtomContainer container, AtomRef parent))

// ---- Fixed-point and wide arithmetic. Results are rounded to nearest, halves away from zero, and saturate,
// also over a divisor of 0.
FERROLINK_SERVICE(0x00100002, Fixed16, FixedProduct, (Fixed16 a, Fixed16 b))
FERROLINK_SERVICE(0x00100009, Fixed16, FixedQuotient, (Fixed16 dividend, Fixed16 divisor))
FERROLINK_SERVICE(0x00100003, int16_t, RoundFixedToShort, (Fixed16 value))
FERROLINK_SERVICE(0x00100006, Fixed16, IntegerToFixed, (int32_t value))
FERROLINK_SERVICE(0x00100007, Fixed16, FractionToFixed, (Fract30 value))
FERROLINK_SERVICE(0x0010000B, Fract30, FractionSquareRoot, (Fract30 value))
FERROLINK_SERVICE(0x00100010, void, FixedToDoubleByAddress, (double* result, const Fixed16* value))
FERROLINK_SERVICE(0x00100011, void, DoubleToFixedByAddress, (Fixed16* result, const double* value))
FERROLINK_SERVICE(0x00040001, void, AddWideInPlace, (const Wide64* addend, Wide64* value))
FERROLINK_SERVICE(0x00040002, void, SubtractWideInPlace, (const Wide64* subtrahend, Wide64* value))
FERROLINK_SERVICE(0x00040008, void, ScaleWide, (Wide64* value, int32_t multiplier, int32_t divisor))
FERROLINK_SERVICE(0x0004000A, int32_t, ScaleByRatio, (int32_t value, int32_t multiplier, int32_t divisor))
// The value is taken as unsigned, so that any sum of two squares has its root.
FERROLINK_SERVICE(0x00040011, uint32_t, SquareRootOfWide, (const Wide64* value))
// Answers the sine.
FERROLINK_SERVICE(0x0004000B, Fract30, SineAndCosineOfDegrees, (Fixed16 degrees, Fract30* cosine))

// ---- Matrices and rectangles. A null `const Matrix3x3*` is the identity. A change applies after the matrix.
FERROLINK_SERVICE(0x00040014, MatrixClass, ClassifyMatrix, (const Matrix3x3* matrix))
FERROLINK_SERVICE(0x00040015, void, MakeIdentityMatrix, (Matrix3x3* matrix))
// A positive angle turns the x axis towards the y axis.
FERROLINK_SERVICE(0x00040016, void, RotateMatrixBy,
    (Matrix3x3* matrix, Fixed16 degrees, Fixed16 centre_x, Fixed16 centre_y))
FERROLINK_SERVICE(0x00040019, void, TranslateMatrixBy, (Matrix3x3* matrix, Fixed16 dx, Fixed16 dy))
// b := b x a, so that `a` applies after `b`.
FERROLINK_SERVICE(0x0004001B, void, ConcatenateMatrix, (const Matrix3x3* a, Matrix3x3* b))
// False, and nothing written, when there is no inverse or it is too large to hold.
FERROLINK_SERVICE(0x0004001C, bool, InvertMatrix, (const Matrix3x3* matrix, Matrix3x3* inverse))
FERROLINK_SERVICE(0x00040021, bool, MatricesEqual, (const Matrix3x3* a, const Matrix3x3* b))
FERROLINK_SERVICE(0x00040023, ResultCode, TransformFixedPointsBy,
    (const Matrix3x3* matrix, FixedXY* points, int32_t count))
// Both leave the bounds of the mapped shape, give its four corners when asked (from the top left one, then
// top right), and answer whether it is still an upright rectangle, as it is after a flip or a quarter turn.
FERROLINK_SERVICE(0x00040024, bool, TransformFixedRectBy,
    (const Matrix3x3* matrix, FixedBox* box, FixedXY* corners))
FERROLINK_SERVICE(0x00040025, bool, TransformRectBy,
    (const Matrix3x3* matrix, Rect16* rect, FixedXY* corners))
// Four corners each. `ErrBadParameter`, and nothing written, when no matrix maps the one figure to the other.
FERROLINK_SERVICE(0x00030095, ResultCode, SolveQuadMappingMatrix,
    (const FixedXY* from, const FixedXY* to, Matrix3x3* matrix))
FERROLINK_SERVICE(0x001E0026, void, ShiftRect, (Rect16* rect, int16_t dh, int16_t dv))
// Leaves zeros when they have nothing in common.
FERROLINK_SERVICE(0x001E0028, bool, IntersectRects, (const Rect16* a, const Rect16* b, Rect16* common))

// ---- Byte order, in place
FERROLINK_SERVICE(0x001D0043, void, FlipMatrixByteOrder, (Matrix3x3* matrix))
FERROLINK_SERVICE(0x001D0042, void, FlipRecordByteOrder, (DrawModeRecord* record))
FERROLINK_SERVICE(0x001D0017, void, ConvertWideValue, (Wide64* value))

// ---- Text and bit arrays. A `uint8_t*` text is length-prefixed.
// Replaces `old_size` bytes at `offset`, moving what follows. Null bytes are zeros.
FERROLINK_SERVICE(0x00280001, ResultCode, ReplaceBytesInBlock,
    (AnyHandle block, size_t offset, size_t old_size, const void* bytes, size_t size))
FERROLINK_SERVICE(0x00280017, void, CToPascalTextInPlace, (uint8_t* text))
FERROLINK_SERVICE(0x00280018, void, PascalToCTextInPlace, (uint8_t* text))
FERROLINK_SERVICE(0x00280024, void, IntegerToText, (int32_t value, uint8_t* text))
// Reads blanks, a sign and decimal digits as far as they go, and saturates.
FERROLINK_SERVICE(0x00280025, void, TextToNumber, (const uint8_t* text, int32_t* value))
// -1, 0 or 1, by the character codes.
FERROLINK_SERVICE(0x00280027, int16_t, TextDifference, (const uint8_t* a, const uint8_t* b))
// In place; a character that the new set lacks becomes a question mark.
FERROLINK_SERVICE(0x000202DB, ResultCode, ConvertTextBlockEncoding,
    (AnyHandle text, uint32_t from_encoding, uint32_t to_encoding))
FERROLINK_SERVICE(0x00290001, bool, TestBitInBytes, (const void* bytes, int32_t bit))
FERROLINK_SERVICE(0x00290002, void, SetBitInBytes, (void* bytes, int32_t bit))
FERROLINK_SERVICE(0x00290003, void, ClearBitInBytes, (void* bytes, int32_t bit))

// ---- Queues, locks and ticks
FERROLINK_SERVICE(0x001D0010, void, InitQueueHeader, (QueueHeader* queue))
FERROLINK_SERVICE(0x001D0011, void, DisposeQueueHeader, (QueueHeader* queue))
FERROLINK_SERVICE(0x00180013, void, EnqueueElement, (QueueElement* element, QueueHeader* queue))
FERROLINK_SERVICE(0x00180014, ResultCode, DequeueElement, (QueueElement* element, QueueHeader* queue))
FERROLINK_SERVICE(0x001D0033, LockObject, CreateLockObject, ())
FERROLINK_SERVICE(0x001D0034, void, DestroyLockObject, (LockObject lock))
FERROLINK_SERVICE(0x001D0035, void, AcquireLockObject, (LockObject lock))
FERROLINK_SERVICE(0x001D0036, void, ReleaseLockObject, (LockObject lock))
// Sixtieths of a second.
FERROLINK_SERVICE(0x000E0005, uint32_t, CurrentTickCount, ())
FERROLINK_SERVICE(0x00140019, uint32_t, EventTickCount, ())

// ---- The system
FERROLINK_SERVICE(0x00110001, ResultCode, QuerySystemAttribute, (FourCharTag attribute, int32_t* answer))
FERROLINK_SERVICE(0x001D0040, ResultCode, QueryHostPreference, (FourCharTag preference, uint8_t* answer))
FERROLINK_SERVICE(0x000202F1, ResultCode, NotifyHostOfVersionConflict, (Slot, Slot, Slot, uint32_t reason))
FERROLINK_SERVICE(0x0025000B, uint32_t, SoundSystemVersion, ())
FERROLINK_SERVICE(0x001D0022, void, EmitDebugText, (const uint8_t* text))

// ---- Image descriptions and pixel formats
FERROLINK_SERVICE(0x0003007A, ResultCode, CreateImageDescription,
    (PixelMapHandle pixel_map, ImageDescHandle* description))
// From the stored, big-endian form to the native one.
FERROLINK_SERVICE(0x001D0044, ResultCode, FlipImageDescription, (ImageDescHandle description))
// The description keeps copies; what is fetched is the caller's.
FERROLINK_SERVICE(0x0003001E, ResultCode, DescriptionColorTable,
    (ImageDescHandle description, PaletteHandle* table))
FERROLINK_SERVICE(0x0003001F, ResultCode, SetDescriptionColorTable,
    (ImageDescHandle description, PaletteHandle table))
FERROLINK_SERVICE(0x00030020, ResultCode, FetchDescriptionExtension,
    (ImageDescHandle description, Handle* extension, FourCharTag type, int32_t index))
FERROLINK_SERVICE(0x00030021, ResultCode, AttachDescriptionExtension,
    (ImageDescHandle description, Handle extension, FourCharTag type))
FERROLINK_SERVICE(0x00030003, ResultCode, CodecNameInfo,
    (CodecInfoRecord* info, FourCharTag codec_type, Component codec))
FERROLINK_SERVICE(0x00030086, int16_t, PixelSizeOfFormat, (PixelFormat format))
// Appends one format at the cursor: the preferred one when it has that size, else the size's own.
FERROLINK_SERVICE(0x0003008C, void, AddPreferredPixelFormat,
    (int16_t pixel_size, PixelFormat** cursor, PixelFormat preferred))
FERROLINK_SERVICE(0x0003008D, int32_t, PixelMapRowBytes, (const PixelMapRecord* pixel_map))

// ---- Colour tables and lookups
FERROLINK_SERVICE(0x001E00B2, int32_t, NewColorTableSeed, ())
FERROLINK_SERVICE(0x001E00A7, void, DestroyColorTable, (PaletteHandle table))
// Makes the lookup, or rebuilds the one that is there.
FERROLINK_SERVICE(0x00030049, ResultCode, BuildColorLookup,
    (PaletteHandle table, Slot, ColorLookupHandle* lookup, Slot, uint32_t* flags))
FERROLINK_SERVICE(0x00030060, ResultCode, SetLookupTableLocked, (ColorLookupHandle lookup, bool locked))
FERROLINK_SERVICE(0x0003004A, void, DestroyColorLookup, (ColorLookupHandle lookup))
// An index, an x-5-5-5 value or 0x00RRGGBB, by the current device's pixel size.
FERROLINK_SERVICE(0x001E00BD, uint32_t, ColorToDeviceIndex, (const ColorRGB16* color))

// ---- Offscreen worlds and the current port
FERROLINK_SERVICE(0x00030080, ResultCode, CreateOffscreenWorld,
    (GraphicsPort* world, PixelFormat format, const Rect16* bounds, PaletteHandle table,
     GraphicsDevice device, uint32_t flags))
FERROLINK_SERVICE(0x00030052, ResultCode, NewWorldForDescription,
    (GraphicsPort* world, ImageDescHandle description, uint32_t flags))
FERROLINK_SERVICE(0x001C0005, void, DisposeOffscreenWorld, (GraphicsPort world))
FERROLINK_SERVICE(0x001C0002, bool, LockWorldPixels, (PixelMapHandle pixel_map))
FERROLINK_SERVICE(0x001C0010, uint8_t*, PixelDataAddress, (PixelMapHandle pixel_map))
FERROLINK_SERVICE(0x001C0006, void, GetCurrentWorld, (GraphicsPort* port, GraphicsDevice* device))
FERROLINK_SERVICE(0x001C0007, void, SetCurrentWorld, (GraphicsPort port, GraphicsDevice device))
FERROLINK_SERVICE(0x001E00BC, GraphicsDevice, CurrentGraphicsDevice, ())
FERROLINK_SERVICE(0x001E00A0, void, GetForegroundColor, (ColorRGB16* color))
FERROLINK_SERVICE(0x001E009B, void, SetForegroundColor, (const ColorRGB16* color))
FERROLINK_SERVICE(0x001E009C, void, SetBackgroundColor, (const ColorRGB16* color))
FERROLINK_SERVICE(0x001E00A5, void, SetOperationColor, (const ColorRGB16* color))
FERROLINK_SERVICE(0x001E002D, void, FillRectForeground, (const Rect16* rect))
FERROLINK_SERVICE(0x0003000C, ResultCode, CopyPixelsBetweenMaps,
    (PixelMapHandle source, const Rect16* source_rect, const Matrix3x3* matrix, TransferMode mode,
     RegionHandle clip, Slot, Slot, Slot))
FERROLINK_SERVICE(0x001E0044, void, FreeRegion, (RegionHandle region))

// ---- Decompression sequences
FERROLINK_SERVICE(0x0003005D, ResultCode, BeginImageDecompression,
    (SequenceId* sequence, ImageDescHandle description, const uint8_t* data, int32_t size, GraphicsPort port,
     GraphicsDevice device, const Rect16* source_rect, const Matrix3x3* matrix, TransferMode mode,
     RegionHandle mask, uint32_t flags, CodecQuality accuracy, Component codec))
FERROLINK_SERVICE(0x0003005E, ResultCode, DecompressImageFrame,
    (SequenceId sequence, const uint8_t* data, int32_t size, uint16_t flags, uint16_t* result_flags,
     const CompletionProcRecord* completion, const FrameTimingRecord* scheduled_time))
FERROLINK_SERVICE(0x00030010, ResultCode, ChangeSequenceMatrix,
    (SequenceId sequence, const Matrix3x3* matrix))
FERROLINK_SERVICE(0x00030063, void, SignalDecompressionComplete,
    (SequenceId sequence, ResultCode result, uint16_t flags, const CompletionProcRecord* completion))
FERROLINK_SERVICE(0x0003001B, ResultCode, EndImageDecompression, (SequenceId sequence))

// ---- Files and data references
FERROLINK_SERVICE(0x00080002, ResultCode, MakeFileReference, (const FileLocation* file, Handle* reference))
FERROLINK_SERVICE(0x000F00E3, ResultCode, OpenSpecifiedFile,
    (const FileLocation* file, uint8_t permission, int16_t* open_file))
FERROLINK_SERVICE(0x000F0047, ResultCode, ReadFileBytes,
    (int16_t open_file, int32_t* count, void* destination))
FERROLINK_SERVICE(0x000F0046, ResultCode, CloseFileReference, (int16_t open_file))
FERROLINK_SERVICE(0x002E000C, ResultCode, DuplicateDataReference, (Handle reference, Handle* copy))
FERROLINK_SERVICE(0x000201ED, Component, FindDataHandler,
    (Handle reference, FourCharTag type, uint32_t flags))
// The handler has its reference, and is yet to be opened for reading.
FERROLINK_SERVICE(0x0002031C, ResultCode, OpenDataHandlerForReference,
    (Handle reference, FourCharTag type, Handle anchor, FourCharTag anchor_type, TimeBase time_base,
     uint32_t flags, ComponentInstance* handler))
// The importer has its reference. `ErrCannotImport` when none knows the data. The flags say whether the
// reference holds a name, which the host sees for itself.
FERROLINK_SERVICE(0x00030085, ResultCode, FindGraphicsImporterForReference,
    (Handle reference, FourCharTag type, ComponentInstance* importer, uint32_t flags))

// ---- Time
// Times are rounded down, here and below. Without two positive scales the time becomes 0.
FERROLINK_SERVICE(0x000200B7, void, ConvertTimeRecordScale, (TimeStampRecord* time, int32_t scale))
FERROLINK_SERVICE(0x000200A6, TimeValue, ReadTimeBaseTime,
    (TimeBase time_base, int32_t scale, TimeStampRecord* time))
FERROLINK_SERVICE(0x00020124, Fixed16, ReadTimeBaseRate, (TimeBase time_base))

// ---- Movies
// The status of the latest service for movies, tracks, media or user data. All of them refuse null.
FERROLINK_SERVICE(0x00020003, ResultCode, LastMovieError, ())
// The flags are `OpenMovieFlags`.
FERROLINK_SERVICE(0x00020220, ResultCode, OpenMovieFromReference,
    (Movie* movie, uint16_t flags, int16_t* resource_id, Handle reference, FourCharTag type))
FERROLINK_SERVICE(0x00020315, ResultCode, SetMovieDefaultReference,
    (Movie movie, Handle reference, FourCharTag type))
// A `LoadState`.
FERROLINK_SERVICE(0x00020314, int32_t, MovieLoadProgress, (Movie movie))
FERROLINK_SERVICE(0x0002000A, bool, IsMovieActive, (Movie movie))
FERROLINK_SERVICE(0x00020012, TimeBase, MovieTimeBase, (Movie movie))
FERROLINK_SERVICE(0x00020029, int32_t, MovieTimeScale, (Movie movie))
FERROLINK_SERVICE(0x0002002B, TimeValue, MovieDuration, (Movie movie))
FERROLINK_SERVICE(0x00020039, TimeValue, MovieTimeRecord, (Movie movie, TimeStampRecord* time))
FERROLINK_SERVICE(0x0002003E, UserData, MovieUserData, (Movie movie))
FERROLINK_SERVICE(0x000200D9, bool, MovieChangedFlag, (Movie movie))
FERROLINK_SERVICE(0x00020113, void, ClearMovieChangedFlag, (Movie movie))
FERROLINK_SERVICE(0x000202F3, ResultCode, MovieProperty, (FourCharTag property, Movie movie, Slot value))
// The caller owns the copy, which is null when the movie has no colour table.
FERROLINK_SERVICE(0x00020206, ResultCode, CopyMovieColorTable, (Movie movie, PaletteHandle* table))
FERROLINK_SERVICE(0x00020304, ResultCode, ExecuteWiredActions,
    (Movie movie, uint32_t flags, AtomContainer actions))
FERROLINK_SERVICE(0x0002003F, int32_t, CountMovieTracks, (Movie movie))
FERROLINK_SERVICE(0x00020117, Track, MovieTrackAt, (Movie movie, int32_t index))

// ---- Tracks
FERROLINK_SERVICE(0x00020188, Track, CreateMovieTrack,
    (Movie movie, Fixed16 width, Fixed16 height, Fixed8 volume))
FERROLINK_SERVICE(0x00020042, void, DestroyMovieTrack, (Track track))
FERROLINK_SERVICE(0x000200D0, Movie, TrackOwnerMovie, (Track track))
FERROLINK_SERVICE(0x00020062, Media, TrackMedia, (Track track))
FERROLINK_SERVICE(0x0002004B, TimeValue, TrackDuration, (Track track))
FERROLINK_SERVICE(0x0002001C, int16_t, TrackDisplayDepth, (Movie movie, Track track, GraphicsDevice* device))
FERROLINK_SERVICE(0x00020046, void, SetTrackEnabledState, (Track track, bool enabled))
FERROLINK_SERVICE(0x00020055, void, SetTrackLoudness, (Track track, Fixed8 volume))
FERROLINK_SERVICE(0x0002005E, void, SetTrackSize, (Track track, Fixed16 width, Fixed16 height))
FERROLINK_SERVICE(0x0002030D, ResultCode, SetTrackFlagMasked, (Track track, uint32_t flags, uint32_t mask))
FERROLINK_SERVICE(0x000201F5, int32_t, CountTrackReferences, (Track track, FourCharTag type))
FERROLINK_SERVICE(0x000201F3, Track, TrackReferenceAt, (Track track, FourCharTag type, int32_t index))
// At `kNoTime` it appends; a start beyond the track's end leaves empty time before it.
FERROLINK_SERVICE(0x00020183, ResultCode, PlaceMediaInTrack,
    (Track track, TimeValue track_start, TimeValue media_start, TimeValue media_duration, Fixed16 rate))
FERROLINK_SERVICE(0x00020087, ResultCode, InsertEmptyTrackTime,
    (Track track, TimeValue start, TimeValue duration))
FERROLINK_SERVICE(0x00020089, ResultCode, RemoveTrackSegment,
    (Track track, TimeValue start, TimeValue duration))
FERROLINK_SERVICE(0x00020096, TimeValue, MediaTimeForTrackTime, (TimeValue time, Track track))

// ---- Media and their samples
FERROLINK_SERVICE(0x0002018E, Media, CreateTrackMedia,
    (Track track, FourCharTag media_type, int32_t time_scale, Handle reference, FourCharTag reference_type))
FERROLINK_SERVICE(0x00020061, void, DestroyTrackMedia, (Media media))
FERROLINK_SERVICE(0x00020068, int32_t, MediaTimeScale, (Media media))
// Only while the media has no samples.
FERROLINK_SERVICE(0x00020069, void, ChangeMediaTimeScale, (Media media, int32_t time_scale))
FERROLINK_SERVICE(0x0002006A, TimeValue, MediaDuration, (Media media))
FERROLINK_SERVICE(0x0002006F, void, MediaHandlerType,
    (Media media, FourCharTag* media_type, uint8_t* name, FourCharTag* manufacturer))
FERROLINK_SERVICE(0x00020071, ComponentInstance, MediaHandlerInstance, (Media media))
// Both give a copy that the caller owns: an empty container when the media has none.
FERROLINK_SERVICE(0x0002022F, ResultCode, ReadMediaPropertyAtoms, (Media media, AtomContainer* properties))
FERROLINK_SERVICE(0x00020249, ResultCode, MediaInputMap, (Media media, AtomContainer* input_map))
FERROLINK_SERVICE(0x00020078, void, MediaSampleDescription,
    (Media media, int32_t index, AnyHandle description))
FERROLINK_SERVICE(0x000202CF, ResultCode, AttachSoundDescriptionExtension,
    (SoundDescHandle description, Handle extension, FourCharTag type))
FERROLINK_SERVICE(0x00020079, int32_t, MediaSampleCount, (Media media))
// Outside the media the number is 0 and the time `kNoTime`.
FERROLINK_SERVICE(0x0002007B, void, MediaSampleAtTime,
    (Media media, TimeValue time, int32_t* sample_number, TimeValue* sample_time, TimeValue* sample_duration))
// Finds the start of a sample, in the direction of the rate, or `kNoTime`. See `NotableTimeFlags`.
FERROLINK_SERVICE(0x0002016D, void, NextNotableTime,
    (Media media, uint16_t flags, TimeValue time, Fixed16 rate, TimeValue* found_time,
     TimeValue* found_duration))
// Reads up to `max_samples` of one run (0: one sample), but a run of sound always whole. A `max_size` of 0
// is no limit. Every block and every result may be left out.
FERROLINK_SERVICE(0x0002007E, ResultCode, ReadMediaSample,
    (Media media, Handle data, int32_t max_size, int32_t* size, TimeValue time, TimeValue* sample_time,
     TimeValue* sample_duration, AnyHandle description, int32_t* description_index, int32_t max_samples,
     int32_t* sample_count, uint16_t* flags))
FERROLINK_SERVICE(0x000202E9, ResultCode, ReadMediaSampleReferenceList,
    (Media media, TimeValue time, TimeValue* sample_time, AnyHandle description, int32_t* description_index,
     int32_t max_entries, int32_t* entry_count, SampleRefRecord64* entries))
FERROLINK_SERVICE(0x0002007D, ResultCode, AppendMediaSampleReference,
    (Media media, uint32_t offset, uint32_t size, TimeValue sample_duration, AnyHandle description,
     int32_t sample_count, uint16_t flags, TimeValue* sample_time))
FERROLINK_SERVICE(0x000201F7, ResultCode, AddMediaSampleReferenceList,
    (Media media, AnyHandle description, int32_t count, const SampleRefRecord* entries,
     TimeValue* sample_time))
FERROLINK_SERVICE(0x000202E8, ResultCode, AddMediaSampleReferenceList64,
    (Media media, AnyHandle description, int32_t count, const SampleRefRecord64* entries,
     TimeValue* sample_time))

// ---- User data
FERROLINK_SERVICE(0x0002012F, ResultCode, CreateUserDataList, (UserData* list))
FERROLINK_SERVICE(0x00020130, ResultCode, DestroyUserDataList, (UserData list))
FERROLINK_SERVICE(0x000201A5, FourCharTag, NextUserDataType, (UserData list, FourCharTag previous))
FERROLINK_SERVICE(0x0002014B, int16_t, CountUserDataItems, (UserData list, FourCharTag type))
FERROLINK_SERVICE(0x0002009E, ResultCode, ReadUserDataItem,
    (UserData list, Handle data, FourCharTag type, int32_t index))
FERROLINK_SERVICE(0x0002009F, ResultCode, AddUserDataItem, (UserData list, Handle data, FourCharTag type))
// Both replace the item, or add it when the index is one past the last.
FERROLINK_SERVICE(0x0002012E, ResultCode, WriteUserDataItem,
    (UserData list, const void* data, size_t size, FourCharTag type, int32_t index))
FERROLINK_SERVICE(0x0002014C, ResultCode, AddUserDataTextItem,
    (UserData list, Handle text, FourCharTag type, int32_t index, int16_t region))
FERROLINK_SERVICE(0x000200A0, ResultCode, RemoveUserDataItem,
    (UserData list, FourCharTag type, int32_t index))

// ---- Tween runners
// The runner keeps no hold on the container. A tween without a kind stands for the one that its sequence
// entry names. Too deep a nest of tweens, or too many in it, is `ErrCallsTooDeep`.
FERROLINK_SERVICE(0x0002029D, ResultCode, CreateTweenRunner,
    (TweenRunner* runner, AtomContainer container, AtomRef tween, TimeValue duration))
// The value goes to the procedure, whose failure is the answer, or else into the block, which takes its size.
// The time is held within the duration; a tween of no duration is always at its end.
FERROLINK_SERVICE(0x0002029E, ResultCode, RunTween,
    (TweenRunner runner, TimeValue time, Handle value, int32_t* size, TweenValueProc procedure,
     Slot reference))
// Null is let be.
FERROLINK_SERVICE(0x0002029F, ResultCode, DestroyTweenRunner, (TweenRunner runner))

// ---- The sprite engine
FERROLINK_SERVICE(0x00020239, ResultCode, CreateSpriteWorld,
    (SpriteWorld* world, GraphicsPort destination, GraphicsPort sprite_layer,
     const ColorRGB16* background_color, GraphicsPort background))
FERROLINK_SERVICE(0x0002023A, void, DestroySpriteWorld, (SpriteWorld world))
FERROLINK_SERVICE(0x0002023B, ResultCode, SetSpriteWorldClipRegion, (SpriteWorld world, RegionHandle clip))
FERROLINK_SERVICE(0x0002023C, ResultCode, AssignSpriteWorldMatrix,
    (SpriteWorld world, const Matrix3x3* matrix))
FERROLINK_SERVICE(0x000202D9, ResultCode, SetSpriteWorldDrawMode,
    (SpriteWorld world, TransferMode mode, const ColorRGB16* color))
FERROLINK_SERVICE(0x000202C2, ResultCode, ChangeSpriteWorldFlags,
    (SpriteWorld world, uint32_t flags, uint32_t mask))
// Drawing answers the failure of the first sprite that could not be drawn; the flags are set all the same.
FERROLINK_SERVICE(0x0002023D, ResultCode, StepSpriteWorld,
    (SpriteWorld world, uint32_t mode, uint32_t* result_flags))
FERROLINK_SERVICE(0x0002023E, ResultCode, InvalidateSpriteWorldArea, (SpriteWorld world, const Rect16* area))
FERROLINK_SERVICE(0x00020246, ResultCode, SpriteAtPoint,
    (SpriteWorld world, uint32_t flags, Point16 point, Sprite* sprite))
FERROLINK_SERVICE(0x0002023F, void, DestroyAllSprites, (SpriteWorld world))
FERROLINK_SERVICE(0x00020240, ResultCode, CreateSprite,
    (Sprite* sprite, SpriteWorld world, ImageDescHandle description, const uint8_t* data,
     const Matrix3x3* matrix, bool visible, int16_t layer))
FERROLINK_SERVICE(0x00020241, void, DestroySprite, (Sprite sprite))
FERROLINK_SERVICE(0x00020242, void, MarkSpriteForRedraw, (Sprite sprite))
FERROLINK_SERVICE(0x00020243, ResultCode, AssignSpriteProperty, (Sprite sprite, int32_t property, Slot value))
FERROLINK_SERVICE(0x00020244, ResultCode, ReadSpriteProperty, (Sprite sprite, int32_t property, void* value))
FERROLINK_SERVICE(0x00020247, ResultCode, SpriteContainsPoint,
    (Sprite sprite, uint32_t flags, Point16 point, bool* hit))

#undef FERROLINK_SERVICE
