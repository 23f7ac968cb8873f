// What both Animation components answer without compressing or drawing.
#pragma once

#include "codecs/animation/globals.h"

namespace ferrolink::animation {

// Also changes the qualities to those that the depth will really get.
ResultCode RLE_CDGetCompressionTime(RLEGlobals&, const PixelMapRecord*, const Rect16*, int16_t depth,
                                    CodecQuality* spatial, CodecQuality* temporal, uint32_t* time);

ResultCode RLE_CDGetMaxCompressionSize(RLEGlobals& globals, const PixelMapRecord* source, const Rect16* rect,
                                       int16_t depth, CodecQuality quality, int32_t* size);
ResultCode RLE_CDGetMaxCompressionSizeWithSources(RLEGlobals&, const PixelMapRecord*, const Rect16* rect,
                                                  int16_t depth, CodecQuality, const SourceDataEntry* sources,
                                                  int32_t* size);

// With a description, and the data there whole, it also checks the frame's lines.
ResultCode RLE_CDGetCompressedImageSize(RLEGlobals&, ImageDescHandle description, const uint8_t* data,
                                        int32_t data_size, const DataProcRecord* load_data, int32_t* size);

// The answer is the byte of the image map, or of an 8-bit frame; else whether the frame writes the point.
ResultCode RLE_CDHitTestData(RLEGlobals&, ImageDescHandle description, const uint8_t* data, int32_t data_size,
                             Point16 point, uint8_t* hit);
ResultCode RLE_CDHitTestDataWithFlags(RLEGlobals& globals, ImageDescHandle description, const uint8_t* data,
                                      int32_t data_size, Point16 point, uint32_t* hit);

}  // namespace ferrolink::animation
