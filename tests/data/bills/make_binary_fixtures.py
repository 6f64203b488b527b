#!/usr/bin/env python3
"""Writes the bill fixtures that cannot be kept as plain UTF-8 text: the
Alipay bill in GBK, a copy of it cut short in the middle of a character, and
an encrypted zip archive saved under a bill's name. All data is invented.
Run from this folder: python3 make_binary_fixtures.py"""
import struct
import zipfile
import io

PREAMBLE = [
    "------------------------------------------------------------------------------------",
    "导出信息：",
    "姓名：张小明",
    "支付宝账户：zhangxm@example.com",
    "起始时间：[2024-03-01 00:00:00]    终止时间：[2024-03-31 23:59:59]",
    "导出交易类型：[全部]",
    "导出时间：[2024-04-01 10:00:00]",
    "共6笔记录",
    "收入：1笔 3000.00元",
    "支出：2笔 178.50元",
    "不计收支：2笔 520.50元",
    "",
    "特别提示：",
    "1.本回单内容可表明支付宝受理了相关业务，不代表实际到账情况；",
    "2.交易时间以支付宝系统记录为准；",
    "3.本回单仅供个人对账使用；",
    "4.如对交易有疑问，请联系交易对方；",
    "5.交易关闭的记录不产生资金变动；",
    "6.不计收支的记录为账户间的资金往来；",
    "7.退款记录的交易订单号以原订单号开头；",
    "8.本文件由系统生成，请妥善保管；",
    "9.导出的数据为示例；",
    "",
    "------------------------支付宝（中国）网络技术有限公司  电子客户回单------------------------",
]
HEADER = "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,"

def row(*cells):
    # Cells padded with blanks, order numbers ending with a tab, a trailing comma.
    out = []
    for i, c in enumerate(cells):
        if i in (9, 10) and c:
            c = c + "\t"
        out.append(c + "  " if c else " ")
    return ",".join(out) + ","

ROWS = [
    row("2024-03-05 12:30:01", "餐饮美食", "某某餐厅", "sh***@example.com", "午餐套餐", "支出", "58.00", "余额宝", "交易成功",
        "2024030522001400000000000001", "M20240305000001", ""),
    row("2024-03-08 09:15:22", "日用百货", "某某超市", "cs***@example.com", "日用品一批", "支出", "120.50", "招商银行储蓄卡(1234)",
        "交易成功", "2024030822001400000000000002", "M20240308000002", "周末采购"),
    row("2024-03-10 14:00:00", "退款", "某某超市", "cs***@example.com", "退款-日用品一批", "不计收支", "20.50", "招商银行储蓄卡(1234)",
        "退款成功", "2024030822001400000000000002_R001", "M20240308000002", ""),
    row("2024-03-12 08:00:00", "投资理财", "余额宝", "", "余额宝-自动转入", "不计收支", "500.00", "余额", "交易成功",
        "2024031222001400000000000003", "", ""),
    row("2024-03-15 20:00:00", "服饰装扮", "某某服饰店", "fs***@example.com", "春季外套", "支出", "199.00", "花呗", "交易关闭",
        "2024031522001400000000000004", "M20240315000004", ""),
    row("2024/3/20 10:00", "转账红包", "李小红", "lxh***@example.com", "转账", "收入", "3000.00", "", "交易成功",
        "2024032022001400000000000005", "", "生活费"),
]
FOOTER = [
    "------------------------------------------------------------------------------------",
    "导出时间：[2024-04-01 10:00:00]",
]

text = "\r\n".join(PREAMBLE + [HEADER] + ROWS + FOOTER) + "\r\n"
gbk = text.encode("gbk")
with open("alipay.csv", "wb") as f:
    f.write(gbk)

# A later export whose period overlaps: the last two rows again, then a new payment.
later = [line.replace("2024-03-01 00:00:00", "2024-03-15 00:00:00").replace("2024-03-31 23:59:59", "2024-04-05 23:59:59")
         for line in PREAMBLE]
new_row = row("2024-04-02 19:45:00", "餐饮美食", "某某面馆", "mg***@example.com", "牛肉面", "支出", "26.00", "花呗", "交易成功",
              "2024040222001400000000000006", "M20240402000006", "")
with open("alipay_overlap.csv", "wb") as f:
    f.write(("\r\n".join(later + [HEADER] + ROWS[4:] + [new_row] + FOOTER) + "\r\n").encode("gbk"))

# Cut in the middle of the third data row, inside a two-byte character.
cut_at = gbk.index("退款-日用品".encode("gbk")) + 3
with open("truncated.csv", "wb") as f:
    f.write(gbk[:cut_at])

# A zip whose only entry is marked as encrypted (traditional PKWARE), saved
# under a bill's name the way a protected export is sometimes kept.
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED) as z:
    z.writestr(zipfile.ZipInfo("微信支付账单.csv", date_time=(2024, 4, 1, 10, 5, 0)), "x" * 64)
data = bytearray(buf.getvalue())
# General purpose flag bit 0 (encrypted) in the local header and the central directory entry.
local = data.index(b"PK\x03\x04")
struct.pack_into("<H", data, local + 6, struct.unpack_from("<H", data, local + 6)[0] | 1)
central = data.index(b"PK\x01\x02")
struct.pack_into("<H", data, central + 8, struct.unpack_from("<H", data, central + 8)[0] | 1)
with open("encrypted.csv", "wb") as f:
    f.write(bytes(data))
