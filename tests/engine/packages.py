"""Licence packages for the LoadInstallConf tests: written here in UTF-8, stored in
GB2312 as setup carries them.

usage: packages.py FOLDER
"""
import os
import sys

DECLARATION = '<?xml version="1.0" encoding="GB2312" standalone="yes"?>\n'

PACKAGES = {
    "full": """<InstallInfo dataSize="74.65">
  <!-- 注释不留痕迹 -->
  <Agreement>
    <Title>  Kestrane   软件许可协议  </Title>
    <NewLine>第一段：
        请仔细阅读。</NewLine>
    <NewLine />
    元素之间的文字
    <Section>甲方 &lt;Ostrevo&gt; &amp; 乙方 &quot;用户&quot; &#65;&apos;</Section>
    <Note>不应出现</Note>
    <Section>第二条</Section>
    <Section />
    <NewLine><b>粗体</b>尾</NewLine>
    <NewLine>	末行	</NewLine>
  </Agreement>
</InstallInfo>
""",
    "title_only": '<InstallInfo dataSize="1"><Agreement><Title>标题</Title></Agreement></InstallInfo>',
    "size_abc": '<InstallInfo dataSize="abc"><Agreement><Title>T</Title></Agreement></InstallInfo>',
    "size_prefix": '<InstallInfo dataSize=" 12.5x"><Agreement><Title>T</Title></Agreement></InstallInfo>',
    "size_missing": '<InstallInfo><Agreement><Title>T</Title><Section>S</Section></Agreement></InstallInfo>',
    "no_agreement": '<InstallInfo dataSize="2"><Title>T</Title></InstallInfo>',
    "no_title": '<InstallInfo dataSize="2"><Agreement><NewLine>N</NewLine></Agreement></InstallInfo>',
    "other_root": '<Install dataSize="2"><Agreement><Title>T</Title></Agreement></Install>',
    "malformed": '<InstallInfo dataSize="2"><Agreement><Title>T</Title></Agreement>',
}

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, body in PACKAGES.items():
    with open(os.path.join(out, name + ".xml"), "wb") as f:
        f.write((DECLARATION + body).encode("gb2312"))
