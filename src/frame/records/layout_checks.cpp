// The byte layout of the host's records, which holds where pointers have four bytes.
#include "frame/records/service_types.h"

#if UINTPTR_MAX == UINT32_MAX

#define AT(Record, field, offset) static_assert(offsetof(Record, field) == (offset))

namespace ferrolink {

AT(ComponentCallBlock, parameter_bytes, 1);
AT(ComponentCallBlock, selector, 2);
AT(ComponentCallBlock, parameters, 4);

// The description of a component, as searches take it and alias registrations hold it.
static_assert(sizeof(ComponentDescription) == 20);
AT(ComponentDescription, subtype, 4);
AT(ComponentDescription, manufacturer, 8);
AT(ComponentDescription, flags, 12);
AT(ComponentDescription, flags_mask, 16);

static_assert(sizeof(ImageDescRecord) == 86);
AT(ImageDescRecord, codec_type, 4);
AT(ImageDescRecord, data_reference_index, 14);
AT(ImageDescRecord, version, 16);
AT(ImageDescRecord, revision, 18);
AT(ImageDescRecord, vendor, 20);
AT(ImageDescRecord, temporal_quality, 24);
AT(ImageDescRecord, spatial_quality, 28);
AT(ImageDescRecord, width, 32);
AT(ImageDescRecord, height, 34);
AT(ImageDescRecord, horizontal_resolution, 36);
AT(ImageDescRecord, vertical_resolution, 40);
AT(ImageDescRecord, data_size, 44);
AT(ImageDescRecord, frame_count, 48);
AT(ImageDescRecord, name, 50);
AT(ImageDescRecord, depth, 82);
AT(ImageDescRecord, color_table_id, 84);

static_assert(sizeof(CodecInfoRecord) == 72);
AT(CodecInfoRecord, version, 32);
AT(CodecInfoRecord, revision, 34);
AT(CodecInfoRecord, vendor, 36);
AT(CodecInfoRecord, decompress_flags, 40);
AT(CodecInfoRecord, compress_flags, 44);
AT(CodecInfoRecord, format_flags, 48);
AT(CodecInfoRecord, compression_accuracy, 52);
AT(CodecInfoRecord, decompression_accuracy, 53);
AT(CodecInfoRecord, compression_speed, 54);
AT(CodecInfoRecord, decompression_speed, 56);
AT(CodecInfoRecord, compression_level, 58);
AT(CodecInfoRecord, minimum_height, 60);
AT(CodecInfoRecord, minimum_width, 62);
AT(CodecInfoRecord, decompress_latency, 64);
AT(CodecInfoRecord, compress_latency, 66);
AT(CodecInfoRecord, private_data, 68);

static_assert(sizeof(CodecCapsRecord) == 20);
AT(CodecCapsRecord, wanted_pixel_size, 4);
AT(CodecCapsRecord, extend_width, 6);
AT(CodecCapsRecord, extend_height, 8);
AT(CodecCapsRecord, band_minimum, 10);
AT(CodecCapsRecord, band_increment, 12);
AT(CodecCapsRecord, compress_time, 16);

static_assert(sizeof(ProgressProcRecord) == 8);
AT(ProgressProcRecord, reference, 4);

static_assert(sizeof(DecompressParamBlock) == 202);
AT(DecompressParamBlock, description, 4);
AT(DecompressParamBlock, data, 8);
AT(DecompressParamBlock, buffer_size, 12);
AT(DecompressParamBlock, frame_number, 16);
AT(DecompressParamBlock, start_line, 20);
AT(DecompressParamBlock, stop_line, 24);
AT(DecompressParamBlock, conditions, 28);
AT(DecompressParamBlock, caller_flags, 32);
AT(DecompressParamBlock, capabilities, 34);
AT(DecompressParamBlock, progress, 38);
AT(DecompressParamBlock, completion, 46);
AT(DecompressParamBlock, load_data, 54);
AT(DecompressParamBlock, port, 62);
AT(DecompressParamBlock, destination, 66);
AT(DecompressParamBlock, mask, 116);
AT(DecompressParamBlock, source_rect, 124);
AT(DecompressParamBlock, matrix, 132);
AT(DecompressParamBlock, accuracy, 136);
AT(DecompressParamBlock, transfer_mode, 140);
AT(DecompressParamBlock, scheduled_time, 142);
AT(DecompressParamBlock, matrix_flags, 150);
AT(DecompressParamBlock, destination_rect, 152);
AT(DecompressParamBlock, source_seed, 160);
AT(DecompressParamBlock, sources, 164);
AT(DecompressParamBlock, mask_region, 168);
AT(DecompressParamBlock, wanted_formats, 172);
AT(DecompressParamBlock, frame_time, 186);
AT(DecompressParamBlock, redraw_on_time_change, 190);
AT(DecompressParamBlock, redraw_on_source_change, 192);
AT(DecompressParamBlock, final_port, 198);

static_assert(sizeof(CompressParamBlock) == 190);
AT(CompressParamBlock, description, 4);
AT(CompressParamBlock, data, 8);
AT(CompressParamBlock, buffer_size, 12);
AT(CompressParamBlock, frame_number, 16);
AT(CompressParamBlock, start_line, 20);
AT(CompressParamBlock, stop_line, 24);
AT(CompressParamBlock, conditions, 28);
AT(CompressParamBlock, caller_flags, 32);
AT(CompressParamBlock, capabilities, 34);
AT(CompressParamBlock, progress, 38);
AT(CompressParamBlock, completion, 46);
AT(CompressParamBlock, flush, 54);
AT(CompressParamBlock, source, 62);
AT(CompressParamBlock, previous, 112);
AT(CompressParamBlock, spatial_quality, 162);
AT(CompressParamBlock, temporal_quality, 166);
AT(CompressParamBlock, similarity, 170);
AT(CompressParamBlock, sources, 186);

AT(BandCodecSetupRecord, frame_record_size, 4);
AT(BandCodecSetupRecord, can_decompress_asynchronously, 8);

static_assert(sizeof(BandDrawRecord) == 32);
AT(BandDrawRecord, row_bytes, 4);
AT(BandDrawRecord, data, 8);
AT(BandDrawRecord, progress, 12);
AT(BandDrawRecord, load_data, 20);
AT(BandDrawRecord, frame_record, 28);

static_assert(sizeof(FrameTimingRecord) == 48);
AT(FrameTimingRecord, scale, 8);
AT(FrameTimingRecord, time_base, 12);
AT(FrameTimingRecord, duration, 16);
AT(FrameTimingRecord, rate, 20);
AT(FrameTimingRecord, record_size, 24);
AT(FrameTimingRecord, frame_number, 28);
AT(FrameTimingRecord, flags, 32);
AT(FrameTimingRecord, virtual_start, 36);
AT(FrameTimingRecord, virtual_duration, 44);

static_assert(sizeof(FrameTimeRecord) == 16);
AT(FrameTimeRecord, scale, 8);
AT(FrameTimeRecord, duration, 12);

static_assert(sizeof(SourceDataEntry) == 68);
AT(SourceDataEntry, next, 4);
AT(SourceDataEntry, type, 16);
AT(SourceDataEntry, data, 24);
AT(SourceDataEntry, description, 28);
AT(SourceDataEntry, seed, 32);
AT(SourceDataEntry, convert, 36);
AT(SourceDataEntry, convert_reference, 40);
AT(SourceDataEntry, data_size, 44);
AT(SourceDataEntry, sample_queue, 48);
AT(SourceDataEntry, original_data, 52);
AT(SourceDataEntry, original_data_size, 56);
AT(SourceDataEntry, original_description, 60);
AT(SourceDataEntry, original_description_seed, 64);

static_assert(sizeof(MaskSourceDescription) == 6);
AT(MaskSourceDescription, word_count, 4);

static_assert(sizeof(EffectSourceRecord) == 32);
AT(EffectSourceRecord, parent, 4);
AT(EffectSourceRecord, entry, 8);
AT(EffectSourceRecord, next, 12);
AT(EffectSourceRecord, sample_start, 16);
AT(EffectSourceRecord, sample_duration, 20);
AT(EffectSourceRecord, sample_scale, 24);
AT(EffectSourceRecord, wanted, 28);

static_assert(sizeof(EffectFrameParams) == 64);
AT(EffectFrameParams, scale, 8);
AT(EffectFrameParams, time_base, 12);
AT(EffectFrameParams, duration, 16);
AT(EffectFrameParams, rate, 20);
AT(EffectFrameParams, record_size, 24);
AT(EffectFrameParams, frame_number, 28);
AT(EffectFrameParams, flags, 32);
AT(EffectFrameParams, effect_start, 36);
AT(EffectFrameParams, effect_length, 44);
AT(EffectFrameParams, frame_duration, 48);
AT(EffectFrameParams, asynchronous, 52);
AT(EffectFrameParams, first_source, 56);
AT(EffectFrameParams, reference, 60);

static_assert(sizeof(SourceSampleElement) == 36);
AT(SourceSampleElement, description_seed, 4);
AT(SourceSampleElement, description, 8);
AT(SourceSampleElement, data, 12);
AT(SourceSampleElement, data_size, 16);
AT(SourceSampleElement, start_time, 24);
AT(SourceSampleElement, duration, 28);
AT(SourceSampleElement, scale, 32);

static_assert(sizeof(Rect16) == 8);
static_assert(sizeof(Point16) == 4);
static_assert(sizeof(FixedXY) == 8);
static_assert(sizeof(FixedBox) == 16);
static_assert(sizeof(Matrix3x3) == 36);
AT(Matrix3x3, u, 8);
AT(Matrix3x3, tx, 24);
AT(Matrix3x3, w, 32);

static_assert(sizeof(ColorRGB16) == 6);
static_assert(sizeof(ColorARGB16) == 8);
AT(ColorARGB16, red, 2);

static_assert(sizeof(PixelMapRecord) == 50);
AT(PixelMapRecord, row_bytes_and_flags, 4);
AT(PixelMapRecord, bounds, 6);
AT(PixelMapRecord, pixel_size, 32);
AT(PixelMapRecord, pixel_format, 38);
AT(PixelMapRecord, color_table, 42);

static_assert(sizeof(PaletteRecord) == 8);
AT(PaletteRecord, flags, 4);
AT(PaletteRecord, last_index, 6);
static_assert(sizeof(PaletteEntry) == 8);
AT(PaletteEntry, color, 2);
static_assert(sizeof(ColorLookupRecord) == 12);

static_assert(sizeof(CurveRenderRecord) == 98);
AT(CurveRenderRecord, path, 4);
AT(CurveRenderRecord, fill_rule, 8);
AT(CurveRenderRecord, matrix, 12);
AT(CurveRenderRecord, clip, 16);
AT(CurveRenderRecord, odd_rows_only, 20);
AT(CurveRenderRecord, even_rows_only, 21);
AT(CurveRenderRecord, color, 22);
AT(CurveRenderRecord, anti_aliasing, 26);
AT(CurveRenderRecord, transfer, 30);
AT(CurveRenderRecord, gradient_kind, 34);
AT(CurveRenderRecord, stops, 38);
AT(CurveRenderRecord, angle_or_radius, 42);
AT(CurveRenderRecord, centre, 46);
AT(CurveRenderRecord, pen_width, 54);
AT(CurveRenderRecord, miter_limit, 58);
AT(CurveRenderRecord, join_style, 62);
AT(CurveRenderRecord, cap_style, 66);
AT(CurveRenderRecord, base, 70);
AT(CurveRenderRecord, destination_rect, 74);
AT(CurveRenderRecord, row_bytes, 78);
AT(CurveRenderRecord, pixel_size, 82);
AT(CurveRenderRecord, pixel_format, 86);
AT(CurveRenderRecord, inverse_table, 90);
AT(CurveRenderRecord, color_table, 94);

static_assert(sizeof(TransferComponent) == 16);
AT(TransferRecord, color_set, 4);
AT(TransferRecord, always, 8);
AT(TransferRecord, source_matrix, 12);
AT(TransferRecord, destination_matrix, 92);
AT(TransferRecord, result_matrix, 172);
AT(TransferRecord, flags, 252);
AT(TransferRecord, components, 256);
AT(TransferRecord, classification, 320);
AT(TransferRecord, method, 322);

static_assert(sizeof(DrawModeRecord) == 10);
AT(DrawModeRecord, color, 4);

static_assert(sizeof(RegionRecord) == 10);
AT(RegionRecord, bounds, 2);

static_assert(sizeof(MaskBitmapRecord) == 14);
AT(MaskBitmapRecord, row_bytes, 4);
AT(MaskBitmapRecord, bounds, 6);

AT(GraphicsDeviceRecord, pixel_map, 22);

AT(GraphicsPortRecord, pixel_map, 2);
AT(GraphicsPortRecord, version, 6);
AT(GraphicsPortRecord, operation_color, 8);
AT(GraphicsPortRecord, bounds, 16);
AT(GraphicsPortRecord, background_color, 42);

static_assert(sizeof(SoundDescRecord) == 52);
AT(SoundDescRecord, format, 4);
AT(SoundDescRecord, data_reference_index, 14);
AT(SoundDescRecord, version, 16);
AT(SoundDescRecord, revision, 18);
AT(SoundDescRecord, vendor, 20);
AT(SoundDescRecord, channels, 24);
AT(SoundDescRecord, bits_per_sample, 26);
AT(SoundDescRecord, compression, 28);
AT(SoundDescRecord, packet_size, 30);
AT(SoundDescRecord, sample_rate, 32);
AT(SoundDescRecord, samples_per_packet, 36);
AT(SoundDescRecord, bytes_per_packet, 40);
AT(SoundDescRecord, bytes_per_frame, 44);
AT(SoundDescRecord, bytes_per_sample, 48);

static_assert(sizeof(SoundDataRecord) == 40);
AT(SoundDataRecord, format, 4);
AT(SoundDataRecord, channels, 8);
AT(SoundDataRecord, bits_per_sample, 10);
AT(SoundDataRecord, sample_rate, 12);
AT(SoundDataRecord, sample_count, 16);
AT(SoundDataRecord, buffer, 20);
AT(SoundDataRecord, record_size, 28);
AT(SoundDataRecord, extended_flags, 32);
AT(SoundDataRecord, buffer_bytes, 36);

static_assert(sizeof(SoundPacketInfo) == 20);
AT(SoundPacketInfo, format, 4);
AT(SoundPacketInfo, compression, 8);
AT(SoundPacketInfo, samples_per_packet, 10);
AT(SoundPacketInfo, bytes_per_packet, 12);
AT(SoundPacketInfo, bytes_per_frame, 14);
AT(SoundPacketInfo, bytes_per_sample, 16);
static_assert(sizeof(WaveFormatRecord) == 18);
AT(WaveFormatRecord, channels, 2);
AT(WaveFormatRecord, samples_per_second, 4);
AT(WaveFormatRecord, average_bytes_per_second, 8);
AT(WaveFormatRecord, block_alignment, 12);
AT(WaveFormatRecord, bits_per_sample, 14);
AT(WaveFormatRecord, extra_bytes, 16);

static_assert(sizeof(TimeStampRecord) == 16);
AT(TimeStampRecord, scale, 8);
AT(TimeStampRecord, base, 12);

AT(MediaInitRecord, movie, 2);
AT(MediaInitRecord, track, 6);
AT(MediaInitRecord, media, 10);
AT(MediaInitRecord, width, 44);
AT(MediaInitRecord, height, 48);
AT(MediaInitRecord, matrix, 52);
AT(MediaInitRecord, port, 88);
AT(MediaInitRecord, device, 92);
AT(MediaInitRecord, input_map, 100);

AT(ActionEventRecord, code, 8);
AT(ActionEventRecord, track, 12);
AT(ActionEventRecord, container, 28);
AT(ActionEventRecord, atom, 32);

static_assert(sizeof(SpriteEventRecord) == 36);
AT(SpriteEventRecord, type, 4);
AT(SpriteEventRecord, target, 32);

static_assert(sizeof(NewSpriteRecord) == 64);
AT(NewSpriteRecord, id, 4);
AT(NewSpriteRecord, image, 8);
AT(NewSpriteRecord, matrix, 10);
AT(NewSpriteRecord, visible, 46);
AT(NewSpriteRecord, layer, 48);
AT(NewSpriteRecord, draw_mode, 50);
AT(NewSpriteRecord, action_handler, 60);

AT(TweenRecord, position, 16);
AT(TweenRecord, procedure, 20);

static_assert(sizeof(AtomSampleDescRecord) == 24);
AT(AtomSampleDescRecord, compression, 20);

static_assert(sizeof(SampleRefRecord) == 18);
AT(SampleRefRecord, sample_size, 4);
AT(SampleRefRecord, sample_duration, 8);
AT(SampleRefRecord, sample_count, 12);
AT(SampleRefRecord, flags, 16);

static_assert(sizeof(SampleRefRecord64) == 22);
AT(SampleRefRecord64, sample_size, 8);
AT(SampleRefRecord64, sample_duration, 12);
AT(SampleRefRecord64, sample_count, 16);
AT(SampleRefRecord64, flags, 20);

}  // namespace ferrolink

#endif
