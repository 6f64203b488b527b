#!/usr/bin/env bash
# Draws the program's pictures (splash, background, about box, toolbar and menu
# images) into resources/pictures. Run by hand when a picture changes; the
# results are committed, so building needs no ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../resources/pictures"
FONT=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
[ -f "$FONT" ] || FONT=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc

# Splash: 432 x 301.
convert -size 432x301 gradient:'#1f5f8b'-'#8fc1e3' \
  -fill 'rgba(255,255,255,0.15)' -draw "circle 360,60 460,60" -draw "circle 60,260 130,260" \
  -font "$FONT" -fill white -pointsize 40 -gravity north -annotate +0+70 '家庭Linvoral' \
  -pointsize 18 -annotate +0+135 '家庭收支  一目了然' \
  -pointsize 14 -gravity south -annotate +0+40 '正在准备数据，请稍候……' \
  -quality 90 WAITFOR.jpg

# Main window background.
convert -size 1280x800 gradient:'#f4f7fb'-'#dde7f1' \
  -fill 'rgba(31,95,139,0.06)' -draw "circle 1100,650 1500,650" -draw "circle 150,120 330,120" \
  -font "$FONT" -fill 'rgba(31,95,139,0.18)' -pointsize 64 -gravity southeast -annotate +60+60 '家庭Linvoral' \
  -quality 88 backgroud.jpg

# About box picture.
convert -size 360x180 gradient:'#2a6f97'-'#61a5c2' \
  -font "$FONT" -fill white -pointsize 34 -gravity center -annotate +0-20 '家庭Linvoral' \
  -pointsize 15 -annotate +0+30 '记录每一天的收入与支出' \
  -quality 90 ABOUT.jpg

# Toolbar and menu images: a rounded tile with one character.
tile() { # name colour glyph
  convert -size 32x32 xc:none -fill "$2" -draw "roundrectangle 1,1 30,30 7,7" \
    -font "$FONT" -fill white -pointsize 17 -gravity center -annotate +0+0 "$3" "$1.png"
}
tile BMP_SAVE '#2e7d32' '存'
tile BMP_DEL '#c62828' '删'
tile BMP_MODIF '#ef6c00' '改'
tile BMP_NEW '#1565c0' '新'
tile BMP_STOCK '#6d4c41' '库'
tile BMP_ELSE '#546e7a' '其'
tile BMP_UP '#00838f' '↑'
tile BMP_DOWN '#00838f' '↓'
tile BMP_LEFT '#00838f' '←'
tile BMP_RIGHT '#00838f' '→'
tile BMP_EXIT '#757575' '关'
tile BMP_CALC '#5e35b1' '算'
tile BMP_EXCEL '#1b5e20' '表'
tile BMP_QUERY '#0277bd' '查'
tile BMP_PRINT '#37474f' '印'
tile BMP_ADJUST '#ad1457' '调'
tile BMP_CITE '#827717' '引'

# Main menu images by number (the MImage column).
glyphs=(记 查 析 维 初 人 帐 收 支 设 启 导 安 恢 窗 窗 窗 窗 注 帮 升 关 退 皮 无)
colours=('#1565c0' '#0277bd' '#6a1b9a' '#2e7d32' '#c62828' '#ef6c00' '#00838f' '#2e7d32' '#c62828' '#546e7a' '#546e7a' '#546e7a' '#1b5e20' '#ad1457' '#37474f' '#37474f' '#37474f' '#37474f' '#757575' '#0277bd' '#1565c0' '#6a1b9a' '#757575' '#8e24aa' '#9e9e9e')
for i in "${!glyphs[@]}"; do
  tile "$(printf 'MENU_%02d' "$i")" "${colours[$i]}" "${glyphs[$i]}"
done

# The program's icon.
convert -size 64x64 xc:none -fill '#1f5f8b' -draw "roundrectangle 2,2 61,61 14,14" \
  -fill '#8fc1e3' -draw "roundrectangle 2,40 61,61 14,14" -draw "rectangle 2,40 61,50" \
  -font "$FONT" -fill white -pointsize 34 -gravity center -annotate +0-4 '账' APPICON.png
