#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/: the patterns the component
compiles, small pages, and the inputs of faults once found, as regressions.
Run from anywhere; it rewrites only the files it names."""
import os

here = os.path.dirname(os.path.abspath(__file__))

def seed(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(data)

page = ('<html><head><meta charset="gb2312"><title>茶园</title></head><body>'
        '<a href="http://partner.example/">伙伴</a> <a href=\'http://b.example/x\' rel="nofollow"><b>乙</b></a>'
        '<a href=http://beian.miit.gov.cn>备案</a><A HREF="http://c.example:81/?q=1">C</A></body></html>')

# Pattern: one flags byte (1 ignoreCase, 2 multiLine), pattern NUL subject.
patterns = {
    'charset_header': (1, 'charset=(.+)', 'text/html; charset=GBK'),
    'charset_markup': (3, 'charset=([^><"\']+)', page),
    'links': (1, r'<a[\s\S]+?href=(\'|")?(http:\/\/[^\1\t> ]+)\1[^>]*>([\s\S]+?)<\/a>', page),
    'tags': (1, '<[^>]+>', '<b>乙</b>'),
    'host': (1, r'http:\/\/([^\/]+).*', 'http://c.example:81/?q=1'),
    'baidu_summary': (0, '找到相关网页(约)?([\\s\\S]+?)篇', '百度为您找到相关网页约1,230篇'),
    'google_summary': (0, '(约|有) <b>([\\s\\S]+?)<\\/b> (个|条)', '约 <b>12,300</b> 条'),
    'domain': (1, r'chayuan\.example', 'http://www.chayuan.example/'),
    'empty_matches': (0, 'a*|b', 'baaab'),
    'lookbehind': (0, '(?<=a)b', 'ab'),
    'backreference': (1, r'(k)\1', 'k\u212a'),
    'astral': (2, '^.$', '\U0001F600\n'),
    'invalid_subject': (0, 'a', b'\xff a'),
    'unclosed': (0, '(a', 'a'),
}
for name, (flags, pattern, subject) in patterns.items():
    if isinstance(subject, str):
        subject = subject.encode('utf-8')
    seed('pattern', name, bytes([flags]) + pattern.encode('utf-8') + b'\0' + subject)

# Charset decoder: bytes in several charsets, and hostile ones.
seed('charset_decoder', 'gbk', '中文页面，友情链接'.encode('gbk'))
seed('charset_decoder', 'gb18030_four_bytes', '\U0001F600€'.encode('gb18030') + b'\x81\x30\x81')
seed('charset_decoder', 'big5', '繁體中文'.encode('big5'))
seed('charset_decoder', 'shift_jis', '日本語のページ'.encode('shift_jis'))
seed('charset_decoder', 'euc_jp', '日本語'.encode('euc_jp'))
seed('charset_decoder', 'iso_2022_jp', '日本語 abc'.encode('iso2022_jp') + b'\x1b$B\x1b(')
seed('charset_decoder', 'euc_kr', '한국어'.encode('euc_kr'))
seed('charset_decoder', 'utf16', '\ufeff中文'.encode('utf-16-le') + b'\x00\xd8')
seed('charset_decoder', 'utf8_broken', b'\xef\xbb\xbfok \xe4\xb8 \xf4\x90\x80\x80 \xed\xa0\x80 \xc0\xaf')
seed('charset_decoder', 'ascii', 'plain <a href="http://x/">x</a>\r\n\t')
seed('charset_decoder', 'high_bytes', bytes(range(0x80, 0x100)))

# Markup charset: a body whose declaration the request object's search
# finds (or not) as the pattern over the whole text does.
seed('markup_charset', 'gbk_page', '<meta http-equiv="Content-Type" content="text/html; charset=gbk">友情链接'.encode('gbk'))
seed('markup_charset', 'long_s_then_lead', b'<meta char\xc5\xbfet=big5><meta CHARSET=\xd6\xd0gbk\xff>')
seed('markup_charset', 'cut_sequences', b'\xef\xbb\xbfcharset=>charset=\xe4\xb8\'charset=\xef\xbb\xbfx\xf0\x9f\x98')
seed('markup_charset', 'run_to_the_end', b'\x81\x40charset=charset=gb\n\x00k\xc0\xaf')
seed('markup_charset', 'utf16', '\ufeff<meta charset=big5>中'.encode('utf-16-le'))
seed('markup_charset', 'no_lead', b'charse\xfft= chars et=x =gbk charset')

# Harvest: domain NUL page.
seed('harvest', 'page', b'chayuan.example\0' + page.encode('utf-8'))
seed('harvest', 'own_hosts', b'www.chayuan.example\0<a href="http://www.chayuan.example/">self</a>'
     b'<a href="http://chayuan.example.other/">other</a><a href="http://x.cn/">x</a><a href="http://x.cn.y/">y</a>')
seed('harvest', 'unclosed_anchor', b'a.com\0<a href="http://b.com/">never closed <a href="http://c.com/">c</a>')
seed('harvest', 'bad_domain', b'a(b\0<a href="http://b.com/">b</a>')
seed('harvest', 'controls_in_text', b'a.com\0<a href="http://b.com/">\x1b[2J\x07\xe2\x80\xae</a>')

# URL preparation, with the host confusions and the cut address.
urls = {
    'plain': 'http://example.com/a b?c=d#e',
    'idn': 'http://\u4f8b\u5b50.\u6d4b\u8bd5/\u9875',
    'fullwidth_at': 'http://partner.example\uff20evil.example/page',
    'fullwidth_slash': 'http://good.com\uff0f.evil.com/x',
    'fullwidth_backslash': 'http://good.com\uff3cevil.com/x',
    'fullwidth_question': 'http://good.com\uff1fevil.com/x',
    'fullwidth_hash': 'http://good.com\uff03evil.com/x',
    'fullwidth_colon': 'http://good.com\uff1a8080/x',
    'fullwidth_dot': 'http://good\uff0ecom/x',
    'ideographic_dot': 'http://good\u3002com/x',
    'userinfo': 'http://user:pw@b\u00fccher.example:81/',
    'ipv6': 'http://[::1]:8080/v6',
    'javascript': 'javascript:alert(1)',
}
for name, url in urls.items():
    seed('url', name, url)
seed('url', 'nul_cuts', b'http://127.0.0.1:8080/kept\0dropped')
seed('url', 'raw_userinfo', b'http://us\xc3\xa9r@h/')
seed('url', 'crlf', b'http://x/\r\nX-Injected: 1')

# Registry contents.
class_id = '{8B1F5A3E-2C4D-4E6F-9A0B-1C2D3E4F5A6B}'
seed('registry', 'valid', '{"classes":{"%s":{"name":"friendLink","progId":"TevrakExt.friendLink",'
     '"server":"/lib/x.so","threadingModel":"Apartment"}},"progIds":{"TevrakExt.friendLink":"%s"}}'
     % (class_id, class_id))
seed('registry', 'name_is_a_number', '{"classes":{"%s":{"name":1}}}' % class_id)
seed('registry', 'classes_is_an_array', '{"classes":[1,2]}')
seed('registry', 'progid_not_a_guid', '{"progIds":{"TevrakExt.friendLink":"{bad}"}}')
seed('registry', 'interfaces', '{"typeLibraries":{"%s":{"name":"x","version":"1.0","file":"f",'
     '"interfaces":{"%s":"_friendLink"}}}}' % (class_id, class_id))
seed('registry', 'not_json', '{ not json')
seed('registry', 'deep', '[' * 2000)

# Request heads as the local web server receives them.
seed('request_parser', 'origin_form', 'GET /a?b=1 HTTP/1.1\r\nHost: Example.COM:8080\r\n\r\n')
seed('request_parser', 'absolute_form', 'GET http://user:pw@four.test/x HTTP/1.1\r\nHost: other\r\n\r\n')
seed('request_parser', 'bare_lf', 'GET /no-host HTTP/1.0\n\n')
seed('request_parser', 'blank_lines_first', '\r\n\r\nGET / HTTP/1.1\r\nConnection: close\r\n\r\n')
seed('request_parser', 'folded', 'GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n')
seed('request_parser', 'tls_hello', b'\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03')
seed('request_parser', 'ipv6', 'GET http://[::1]:8080/v6 HTTP/1.1\r\n\r\n')
seed('request_parser', 'connect', 'CONNECT www.zhihu.example:443 HTTP/1.1\r\nHost: www.zhihu.example:443\r\n\r\n')

# Report writers: address NUL anchor NUL host NUL failure NUL metric NUL snapshot.
seed('report_writers', 'plain', b'http://www.shanshui.example/\0\xe5\xb1\xb1\xe6\xb0\xb4\0www.shanshui.example\0'
     b'Connection reset, by peer\nagain\0' b'12300\0' b'2024-5-18')
seed('report_writers', 'escapes', b'http://e.example/\0\x1b]0;owned\x07\x1b[2J\xe2\x80\xaeevil\0e.example\0'
     b'bad charset "gb\x01\x1b[31m"\0\xc2\x9b31m\0\xe2\x81\xa6x')
seed('report_writers', 'formulas', b'=HYPERLINK("http://x")\0+1\0-2\0@SUM(A1)\0\tx\0\r=1')
seed('report_writers', 'markup', b'"><script>alert(1)</script>\0<b onmouseover=x>\0<img src=x>\0</td></tr>\0&amp;\0\'"')

# Call arguments and Variant JSON.
for name, text in {'plain': 'example.com', 'doubled_at': '@@x', 'doubled_colon': '::int:1', 'empty': ':empty',
                   'int': ':int:-32768', 'int_overflow': ':int:32768', 'unknown_form': ':float:1',
                   'json_page_args': '["a.com", null, 1, 40000, 5000000000, 1e300, true, {"bytes": "/wBh"}, [[]]]',
                   'json_bytes_bad': '{"bytes": "!!"}', 'json_object': '{"object": "x"}',
                   'json_controls': '"\\u001b]0;x\\u0007\\u202e"'}.items():
    seed('call_argument', name, text)
seed('call_argument', 'page', '{"application": {"bdkzurl": 1, "note": "x"}, "bound": false, '
     '"calls": [{"method": "kz", "args": ["a.com", null]}, {"method": "getLinks"}]}')
seed('call_argument', 'page_bad_calls', '{"calls": [{"method": 1}]}')
