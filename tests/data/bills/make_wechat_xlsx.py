#!/usr/bin/env python3
"""Writes wechat.xlsx, an invented WeChat Pay bill as a workbook: sixteen rows
of export information, the header on row 17, then the rows. It uses what
workbook writers do and a reader must follow: shared strings, an inline
string, a number with float noise, a day number for a date, and empty cells
left out. Run from this folder: python3 make_wechat_xlsx.py"""
import zipfile
from xml.sax.saxutils import escape

PREAMBLE = [
    "微信支付账单明细", "微信昵称：[小明]", "起始时间：[2024-03-01 00:00:00] 终止时间：[2024-03-31 23:59:59]",
    "导出类型：[全部]", "导出时间：[2024-04-01 10:05:00]", None, "共3笔记录", "收入：1笔 12.00元",
    "支出：1笔 45.50元", "中性交易：1笔 100.00元", "注：", "1. 充值/提现/零钱通存取/信用卡还款等交易，将计入中性交易",
    "2. 本明细仅展示当前账单中的交易", "3. 本明细仅供个人对账使用", None,
    "----------------------微信支付账单明细列表--------------------",
]
HEADER = ["交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "支付方式", "当前状态", "交易单号", "商户单号", "备注"]
# ("n", text) is a number cell, ("i", text) an inline string, None a cell left out.
ROWS = [
    ["2024-03-21 19:05:40", "商户消费", "某某烘焙坊", "蛋糕", "支出", "¥45.50", "零钱", "已全额退款",
     "420000000220240321000000021", "20002000000000000021", None],
    [("n", "45373.416666666664"), "退款", "某某烘焙坊", None, "收入", ("n", "45.5"), "零钱", ("i", "已退款"),
     "50300000220240322000000022", "20002000000000000021", None],
    ["2024-03-25 07:30:00", "零钱提现", "招商银行(1234)", "/", "/", "¥100.00", "零钱", "提现已到账",
     "10000500022024032500000000023", "/", "/"],
    ["2024-03-28 20:00:00", "转账", "王小二", "/", "收入", "¥12.00", "/", "已收钱",
     "10000500022024032800000000024", "/", "还款"],
]

strings, index = [], {}
def shared(text):
    if text not in index:
        index[text] = len(strings)
        strings.append(text)
    return index[text]

def column(i):
    name = ""
    i += 1
    while i:
        i, r = divmod(i - 1, 26)
        name = chr(65 + r) + name
    return name

def cell(ref, value):
    if value is None:
        return ""
    if isinstance(value, tuple):
        kind, text = value
        if kind == "n":
            return f'<c r="{ref}"><v>{text}</v></c>'
        return f'<c r="{ref}" t="inlineStr"><is><t>{escape(text)}</t></is></c>'
    return f'<c r="{ref}" t="s"><v>{shared(value)}</v></c>'

rows_xml = []
for n, text in enumerate(PREAMBLE, start=1):
    if text is not None:   # an empty row is left out of the sheet
        rows_xml.append(f'<row r="{n}">{cell(f"A{n}", text)}</row>')
for n, values in enumerate([HEADER] + ROWS, start=17):
    cells = "".join(cell(f"{column(i)}{n}", v) for i, v in enumerate(values))
    rows_xml.append(f'<row r="{n}">{cells}</row>')

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
sheet = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}"><sheetData>{"".join(rows_xml)}</sheetData></worksheet>'
sst = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{MAIN}" count="{len(strings)}" uniqueCount="{len(strings)}">'
       + "".join(f"<si><t>{escape(s)}</t></si>" for s in strings) + "</sst>")
workbook = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheets><sheet name="微信支付账单明细" sheetId="1" r:id="rId1"/></sheets></workbook>')
workbook_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
                 f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                 f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
root_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
             f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
content_types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                 '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                 '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                 '</Types>')

with zipfile.ZipFile("wechat.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in [("[Content_Types].xml", content_types), ("_rels/.rels", root_rels), ("xl/workbook.xml", workbook),
                       ("xl/_rels/workbook.xml.rels", workbook_rels), ("xl/sharedStrings.xml", sst),
                       ("xl/worksheets/sheet1.xml", sheet)]:
        # A fixed date keeps the file the same on every run.
        info = zipfile.ZipInfo(name, date_time=(2024, 4, 1, 10, 5, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, data)
